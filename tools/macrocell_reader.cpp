// SPDX-License-Identifier: MIT
// Macrocell, golly's quadtree: "[M2] (golly 3.3)", header lines (#R the
// rule, #G the generation, other # lines comments), then one node a line,
// numbered from 1 in the order they come. A leaf is 8 x 8 cells as rows of
// '.' dead and '*' live, each row ended by '$' ("$$..*$...*$.***$$$$" is a
// glider); any other node is "LEVEL NW NE SW SE", a square of 2^LEVEL cells
// made of four earlier nodes of the level below, 0 standing for an empty
// one. The last node is the whole pattern.
//
// A tree can be very deep while its pattern is small: a glider golly ran
// far from the origin. Boxes are kept exactly for nodes up to EXACT_LEVEL;
// above it only a window of 2 x 2 nodes can hold a pattern that fits the
// field, so the tree is followed down to that level through such a window.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/life_rules.h"
#include "tools/pattern_cells.h"
#include "tools/pattern_formats.h"

namespace {

// Levels and node numbers: far more than any tree holds.
constexpr int64_t MOST_NODE_NUMBER = 1000000000;
constexpr int64_t LEAF_LEVEL = 3;  // 8 x 8
constexpr int64_t LEAF_SIZE = 8;
// Two nodes of this level side by side still have positions in an int64.
constexpr int64_t EXACT_LEVEL = 61;

struct Node {
    int64_t level = 0;
    std::array<uint32_t, 4> children{};  // NW, NE, SW, SE; 0 is empty
    uint64_t leaf = 0;                    // bit y * 8 + x; leaves only
    bool empty = true;
    // The box of the live cells from the node's top left, up to EXACT_LEVEL.
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A child's place in its parent, in units of the child's size.
constexpr std::array<int, 4> COLUMN = {0, 1, 0, 1};
constexpr std::array<int, 4> ROW = {0, 0, 1, 1};

class MacrocellReader {
public:
    MacrocellReader(const std::string& source, Pattern& pattern, std::string& error)
        : source_(source), pattern_(pattern), error_(error) {}

    bool read(std::string_view text) {
        pattern_ = Pattern{};
        if (refuse_blank_text(text, source_, error_)) return false;
        nodes_.assign(1, Node{});  // node 0: the empty node of every level
        bool header_seen = false;
        for (const TextLine& line : split_lines(text)) {
            const std::string_view content = without_trailing_blanks(line.text);
            if (!header_seen) {
                if (trim(content).empty()) continue;
                if (!trim(content).starts_with("[M2]"))
                    return fail(line.number, 1,
                                "not a two-state macrocell file: its first line is " + quoted_line(trim(content)));
                header_seen = true;
                continue;
            }
            if (!read_line(line, content)) return false;
        }
        if (!tree_started_ && !check_rule()) return false;
        if (nodes_.size() == 1) {
            error_ = source_ + ": no live cells";
            return false;
        }
        if (nodes_.back().level == LEAF_LEVEL) {
            error_ = source_ + ": the tree has no node above its leaves";
            return false;
        }
        return read_cells();
    }

private:
    const std::string& source_;
    Pattern& pattern_;
    std::string& error_;
    std::vector<Node> nodes_;
    bool tree_started_ = false;
    bool rule_given_ = false;
    std::string rule_;
    int rule_line_ = 0;
    size_t rule_column_ = 0;
    CellCollector cells_;

    bool fail(int line, size_t column, const std::string& what) {
        error_ = error_at(source_, line, static_cast<int>(column), what);
        return false;
    }

    bool check_rule() {
        const RuleReading reading = rule_given_ ? read_rule(rule_) : RuleReading::LIFE;
        if (reading == RuleReading::LIFE || reading == RuleReading::LIFE_ON_THIS_FIELD) return true;
        return fail(rule_line_, rule_column_, rule_refusal(rule_, reading));
    }

    bool read_line(const TextLine& line, std::string_view content) {
        if (content.empty()) return true;
        if (content.starts_with('#')) {
            if (!content.starts_with("#R")) return true;  // #G, #C, #D, ...: not the cells
            size_t at = 2;
            const std::string_view rule = rule_word(content, at);
            rule_given_ = true;
            rule_ = std::string(rule);
            rule_line_ = line.number;
            rule_column_ = at + 1;
            return !tree_started_ || check_rule();
        }
        // The rule is known before any node: a tree of another rule is
        // refused for its rule, not for its states.
        if (!tree_started_ && !check_rule()) return false;
        tree_started_ = true;
        const char first = content[0];
        if (first == '.' || first == '*' || first == '$') return read_leaf(line, content);
        if (first >= '0' && first <= '9') return read_node(line, content);
        return fail(line.number, 1, "unexpected character " + shown_character(first) +
                                        " (a node is a leaf of . * $ or LEVEL NW NE SW SE)");
    }

    bool read_leaf(const TextLine& line, std::string_view content) {
        Node node;
        node.level = LEAF_LEVEL;
        int64_t x = 0;
        int64_t y = 0;
        for (size_t i = 0; i < content.size(); ++i) {
            const char c = content[i];
            if (c == '$') {
                ++y;
                x = 0;
            } else if (c == '.') {
                ++x;
            } else if (c == '*') {
                if (x >= LEAF_SIZE || y >= LEAF_SIZE)
                    return fail(line.number, i + 1, "a live cell outside the leaf's 8 x 8 cells");
                node.leaf |= uint64_t{1} << (y * LEAF_SIZE + x);
                ++x;
            } else {
                return fail(line.number, i + 1,
                            "unexpected character " + shown_character(c) + " in a leaf (. is dead, * is live, $ ends a row)");
            }
        }
        if (node.leaf != 0) {
            node.empty = false;
            node.left = node.top = LEAF_SIZE;
            node.right = node.bottom = -1;
            for (int64_t bit = 0; bit < LEAF_SIZE * LEAF_SIZE; ++bit)
                if ((node.leaf >> bit & 1) != 0) {
                    node.left = std::min(node.left, bit % LEAF_SIZE);
                    node.right = std::max(node.right, bit % LEAF_SIZE);
                    node.top = std::min(node.top, bit / LEAF_SIZE);
                    node.bottom = std::max(node.bottom, bit / LEAF_SIZE);
                }
        }
        nodes_.push_back(node);
        return true;
    }

    bool read_node(const TextLine& line, std::string_view content) {
        std::array<int64_t, 5> numbers{};
        size_t i = 0;
        for (size_t n = 0; n < numbers.size(); ++n) {
            while (i < content.size() && is_blank(content[i])) ++i;
            const size_t at = i;
            if (i == content.size() || content[i] < '0' || content[i] > '9' ||
                !read_signed_number(content, i, numbers[n], MOST_NODE_NUMBER))
                return fail(line.number, at + 1, "expected a node: LEVEL NW NE SW SE, five numbers");
        }
        // Golly passes over what follows the fifth number; so does this reader.
        Node node;
        node.level = numbers[0];
        const size_t number = nodes_.size();
        if (node.level == 1 || node.level == 2)
            return fail(line.number, 1,
                        "a node of level " + std::to_string(node.level) +
                            ": the tree has more states than Life's two (or is of another rule)");
        if (node.level <= LEAF_LEVEL)
            return fail(line.number, 1,
                        "a node of level " + std::to_string(node.level) + " (a node holds 16 x 16 cells or more: level 4 up)");
        for (size_t c = 0; c < 4; ++c) {
            const int64_t child = numbers[c + 1];
            if (child >= static_cast<int64_t>(number))
                return fail(line.number, 1,
                            "node " + std::to_string(number) + " refers to node " + std::to_string(child) +
                                ", which does not come before it");
            node.children[c] = static_cast<uint32_t>(child);
            if (child != 0 && nodes_[static_cast<size_t>(child)].level != node.level - 1)
                return fail(line.number, 1,
                            "node " + std::to_string(number) + " of level " + std::to_string(node.level) +
                                " holds node " + std::to_string(child) + " of level " +
                                std::to_string(nodes_[static_cast<size_t>(child)].level) + ", not " +
                                std::to_string(node.level - 1));
        }
        const int64_t half = node.level <= EXACT_LEVEL ? int64_t{1} << (node.level - 1) : 0;
        for (size_t c = 0; c < 4; ++c) {
            const Node& child = nodes_[node.children[c]];
            if (child.empty) continue;
            if (node.level <= EXACT_LEVEL) {
                const int64_t dx = COLUMN[c] * half;
                const int64_t dy = ROW[c] * half;
                if (node.empty) {
                    node.left = child.left + dx;
                    node.right = child.right + dx;
                    node.top = child.top + dy;
                    node.bottom = child.bottom + dy;
                } else {
                    node.left = std::min(node.left, child.left + dx);
                    node.right = std::max(node.right, child.right + dx);
                    node.top = std::min(node.top, child.top + dy);
                    node.bottom = std::max(node.bottom, child.bottom + dy);
                }
            }
            node.empty = false;
        }
        nodes_.push_back(node);
        return true;
    }

    // The root followed down to EXACT_LEVEL through a window of 2 x 2 nodes,
    // then the cells of the window's nodes.
    bool read_cells() {
        std::array<uint32_t, 4> window = {static_cast<uint32_t>(nodes_.size() - 1), 0, 0, 0};
        int64_t level = nodes_.back().level;
        if (nodes_.back().empty) {
            error_ = source_ + ": no live cells";
            return false;
        }
        while (level > EXACT_LEVEL) {
            // The window's children: a 4 x 4 grid of nodes one level down.
            std::array<std::array<uint32_t, 4>, 4> grid{};
            int top = 4, bottom = -1, left = 4, right = -1;
            for (size_t w = 0; w < 4; ++w) {
                const Node& node = nodes_[window[w]];
                for (size_t c = 0; c < 4; ++c) {
                    const uint32_t child = node.children[c];
                    if (nodes_[child].empty) continue;
                    const int row = ROW[w] * 2 + ROW[c];
                    const int column = COLUMN[w] * 2 + COLUMN[c];
                    grid[static_cast<size_t>(row)][static_cast<size_t>(column)] = child;
                    top = std::min(top, row);
                    bottom = std::max(bottom, row);
                    left = std::min(left, column);
                    right = std::max(right, column);
                }
            }
            // Live cells two squares apart are a whole square apart or more.
            if (bottom - top >= 2 || right - left >= 2) {
                const char* way = bottom - top < 2 ? "across" : right - left < 2 ? "down" : "across and down";
                error_ = source_ + ": a pattern more than " + std::to_string(int64_t{1} << EXACT_LEVEL) + " cells " +
                         way + " does not fit the " + std::to_string(FIELD_WIDTH) + " x " +
                         std::to_string(FIELD_HEIGHT) + " field";
                return false;
            }
            const size_t first_row = static_cast<size_t>(std::min(top, 2));
            const size_t first_column = static_cast<size_t>(std::min(left, 2));
            for (size_t w = 0; w < 4; ++w)
                window[w] = grid[first_row + static_cast<size_t>(ROW[w])][first_column + static_cast<size_t>(COLUMN[w])];
            --level;
        }
        const int64_t size = int64_t{1} << level;
        bool any = false;
        int64_t left = 0, top = 0, right = 0, bottom = 0;
        for (size_t w = 0; w < 4; ++w) {
            const Node& node = nodes_[window[w]];
            if (node.empty) continue;
            const int64_t dx = COLUMN[w] * size;
            const int64_t dy = ROW[w] * size;
            left = any ? std::min(left, node.left + dx) : node.left + dx;
            right = any ? std::max(right, node.right + dx) : node.right + dx;
            top = any ? std::min(top, node.top + dy) : node.top + dy;
            bottom = any ? std::max(bottom, node.bottom + dy) : node.bottom + dy;
            any = true;
        }
        const int64_t width = right - left + 1;
        const int64_t height = bottom - top + 1;
        if (width > FIELD_WIDTH || height > FIELD_HEIGHT) {
            error_ = too_large_error(source_, width, height);
            return false;
        }
        for (size_t w = 0; w < 4; ++w) add_cells(window[w], COLUMN[w] * size - left, ROW[w] * size - top);
        return cells_.finish(source_, pattern_, error_);
    }

    // The node's cells with its top left at x, y; only nodes of a pattern
    // that fits come here, so there are few.
    void add_cells(uint32_t number, int64_t x, int64_t y) {
        const Node& node = nodes_[number];
        if (node.empty) return;
        if (node.level == LEAF_LEVEL) {
            for (int64_t bit = 0; bit < LEAF_SIZE * LEAF_SIZE; ++bit)
                if ((node.leaf >> bit & 1) != 0) cells_.add_run(x + bit % LEAF_SIZE, y + bit / LEAF_SIZE, 1);
            return;
        }
        const int64_t half = int64_t{1} << (node.level - 1);
        for (size_t c = 0; c < 4; ++c) add_cells(node.children[c], x + COLUMN[c] * half, y + ROW[c] * half);
    }
};

}  // namespace

bool parse_macrocell(const std::string& text, const std::string& source, Pattern& pattern, std::string& error) {
    return MacrocellReader(source, pattern, error).read(text);
}
