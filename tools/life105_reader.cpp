// SPDX-License-Identifier: MIT
// Life 1.05, the .lif of older collections: "#Life 1.05", then #D lines of
// description, #N (Life's own rule) or #R with the rule, usually written
// survival first (23/3), and blocks of rows of '.' dead and '*' live, each block
// opened by "#P X Y", the place of its top left measured from the middle of
// the pattern. Rows before any #P start at 0 0; blank lines are no rows.
#include <string_view>
#include <vector>

#include "tools/life_rules.h"
#include "tools/pattern_cells.h"
#include "tools/pattern_formats.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// "#P X Y", or "#P" alone for 0 0. False with what stands where a number
// should, in `beyond`, when it is a number too large.
bool read_block_place(std::string_view line, int64_t& x, int64_t& y, std::string& beyond) {
    size_t i = 2;
    const auto skip_blanks = [&] {
        while (i < line.size() && is_blank(line[i])) ++i;
    };
    skip_blanks();
    if (i == line.size()) {
        x = y = 0;
        return true;
    }
    if (!read_signed_number(line, i, x)) {
        beyond = number_beyond(line, i);
        return false;
    }
    const size_t before = i;
    skip_blanks();
    if (i == before || !read_signed_number(line, i, y)) {
        beyond = number_beyond(line, i);
        return false;
    }
    skip_blanks();
    return i == line.size();
}

}  // namespace

bool parse_life105(const std::string& text, const std::string& source, Pattern& pattern, std::string& error) {
    pattern = Pattern{};
    if (refuse_blank_text(text, source, error)) return false;
    CellCollector cells;
    bool header_seen = false;
    int64_t left = 0;  // of the rows of the block being read
    int64_t row = 0;
    const std::vector<TextLine> lines = split_lines(text);
    for (const TextLine& line : lines) {
        const std::string_view content = without_trailing_blanks(line.text);
        if (!header_seen) {
            if (trim(content).empty()) continue;
            if (lowercase(trim(content)) != "#life 1.05") {
                error = error_at(source, line.number, 1,
                                 "not a Life 1.05 file: its first line is " + quoted_line(trim(content)));
                return false;
            }
            header_seen = true;
            if (!check_life_rule_lines(lines, source, error)) return false;
            continue;
        }
        if (content.empty()) continue;
        if (content.starts_with("#P")) {
            std::string beyond;
            if (!read_block_place(content, left, row, beyond)) {
                error = error_at(source, line.number, 1,
                                 beyond.empty() ? "expected #P X Y, the top left of a block of rows" : beyond);
                return false;
            }
            continue;
        }
        // #N is Life's own rule and #R another, read before the cells; #D,
        // #C and the rest describe the pattern.
        if (content.starts_with('#')) continue;
        for (size_t i = 0; i < content.size(); ++i) {
            const char c = content[i];
            if (c == '*')
                cells.add_run(left + static_cast<int64_t>(i), row, 1);
            else if (c != '.') {
                error = error_at(source, line.number, static_cast<int>(i + 1),
                                 "unexpected character " + shown_character(c) + " (. is dead, * is live)");
                return false;
            }
        }
        ++row;
    }
    return cells.finish(source, pattern, error);
}
