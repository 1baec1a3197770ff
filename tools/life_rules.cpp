// SPDX-License-Identifier: MIT
#include "tools/life_rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {

// Hensel's letters for each count of live neighbours: the neighbourhoods
// with that count, one letter each. A count written without letters, or
// with all of its letters, means all of them.
constexpr std::array<std::string_view, 9> NEIGHBOURHOODS = {
    "", "ce", "cekain", "cekainyqjr", "cekainyqjrtwz", "cekainyqjr", "cekain", "ce", ""};

// What one half of a rule (the counts after B or S) gives each count, as
// golly reads it: the letters of every mention of a count add up, and a
// minus in any of them makes them the neighbourhoods left out.
struct CountsRead {
    bool seen = false;
    bool minus = false;
    std::string letters;
};

// The counts that hold in full; nullopt when a count holds in part (then
// the rule is no totalistic rule, so not Life) or the half is malformed.
std::optional<uint16_t> full_counts(std::string_view half) {
    std::array<CountsRead, 9> counts{};
    CountsRead* current = nullptr;
    size_t count = 0;
    bool after_digit = false;
    for (char c : half) {
        if (c >= '0' && c <= '8') {
            count = static_cast<size_t>(c - '0');
            current = &counts[count];
            current->seen = true;
            after_digit = true;
            continue;
        }
        if (c == '-') {
            if (!after_digit) return std::nullopt;  // "2c-e", "2-c-e": malformed
            current->minus = true;
        } else if (current != nullptr && NEIGHBOURHOODS[count].find(c) != std::string_view::npos) {
            current->letters += c;
        } else {
            return std::nullopt;
        }
        after_digit = false;
    }
    uint16_t full = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        const CountsRead& read = counts[i];
        if (!read.seen) continue;
        bool all_named = true;
        for (char letter : NEIGHBOURHOODS[i]) all_named = all_named && read.letters.find(letter) != std::string::npos;
        if (read.letters.empty() || (all_named && !read.minus)) {
            full = static_cast<uint16_t>(full | 1u << i);
        } else if (!(all_named && read.minus)) {
            return std::nullopt;  // some neighbourhoods of the count, not all
        }
        // All of them left out: the count is not there at all.
    }
    return full;
}

constexpr uint16_t LIFE_BIRTH = 1u << 3;
constexpr uint16_t LIFE_SURVIVAL = 1u << 2 | 1u << 3;

bool is_life(std::string_view rule) {
    const size_t slash = rule.find('/');
    if (slash != std::string_view::npos && rule.find('/', slash + 1) != std::string_view::npos) return false;
    const size_t b = rule.find('b');
    const size_t s = rule.find('s');
    std::string_view birth;
    std::string_view survival;
    if (b == std::string_view::npos && s == std::string_view::npos) {
        // The old form: survival, a slash, birth ("23/3").
        if (slash == std::string_view::npos) return false;
        survival = rule.substr(0, slash);
        birth = rule.substr(slash + 1);
        for (std::string_view digits : {survival, birth})
            if (digits.find_first_not_of("012345678") != std::string_view::npos) return false;
    } else {
        if (b == std::string_view::npos || s == std::string_view::npos) return false;
        if (rule.find('b', b + 1) != std::string_view::npos || rule.find('s', s + 1) != std::string_view::npos)
            return false;
        // B first or S first, the second letter right after the slash when
        // there is one: "B3/S23", "B3S23", "S23/B3".
        const size_t first = std::min(b, s);
        const size_t second = std::max(b, s);
        if (first != 0) return false;
        if (slash != std::string_view::npos && slash + 1 != second) return false;
        const size_t first_end = slash != std::string_view::npos ? slash : second;
        const std::string_view first_half = rule.substr(1, first_end - 1);
        const std::string_view second_half = rule.substr(second + 1);
        birth = b == 0 ? first_half : second_half;
        survival = b == 0 ? second_half : first_half;
    }
    const std::optional<uint16_t> born = full_counts(birth);
    const std::optional<uint16_t> survive = full_counts(survival);
    return born == LIFE_BIRTH && survive == LIFE_SURVIVAL;
}

// A whole number of digits only, leading zeros allowed.
bool read_size(std::string_view text, size_t& i, int64_t& value) {
    const size_t start = i;
    value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        if (value > 2000000000) return false;
    }
    return i > start;
}

bool read_shift(std::string_view text, size_t& i, int64_t& shift) {
    shift = 0;
    if (i == text.size() || (text[i] != '+' && text[i] != '-')) return true;
    const bool negative = text[i++] == '-';
    if (!read_size(text, i, shift)) return false;
    if (negative) shift = -shift;
    return true;
}

// The suffix after ':' (lower case): nothing, or an unbounded plane or
// torus (P0,0, T0,0), is Life's plane; T320,200+1 and every way of writing
// the same shift is this field's ring.
RuleReading read_grid(std::string_view grid) {
    if (grid.empty()) return RuleReading::LIFE;
    const char topology = grid[0];
    size_t i = 1;
    int64_t width = 0;
    int64_t height = 0;
    int64_t width_shift = 0;
    int64_t height_shift = 0;
    if (!read_size(grid, i, width) || !read_shift(grid, i, width_shift)) return RuleReading::LIFE_ON_ANOTHER_GRID;
    if (i == grid.size() || grid[i++] != ',') return RuleReading::LIFE_ON_ANOTHER_GRID;
    if (!read_size(grid, i, height) || !read_shift(grid, i, height_shift) || i != grid.size())
        return RuleReading::LIFE_ON_ANOTHER_GRID;
    if ((topology == 't' || topology == 'p') && width == 0 && height == 0 && width_shift == 0 && height_shift == 0)
        return RuleReading::LIFE;
    // The rows' ends join the next rows' starts: a shift of one row on the
    // vertical edges, which golly reduces modulo the height.
    if (topology == 't' && width == FIELD_WIDTH && height == FIELD_HEIGHT && width_shift == 0 &&
        ((height_shift % FIELD_HEIGHT) + FIELD_HEIGHT) % FIELD_HEIGHT == 1)
        return RuleReading::LIFE_ON_THIS_FIELD;
    return RuleReading::LIFE_ON_ANOTHER_GRID;
}

}  // namespace

RuleReading read_rule(std::string_view rule) {
    const std::string folded = lowercase(rule);
    const size_t colon = folded.find(':');
    // Golly's rules folder defines "Life" (Life.rule) as B3/S23; rule names
    // are looked up as written, so "life" is another, unknown rule.
    const bool named_life = rule.substr(0, colon) == "Life";
    if (!named_life && !is_life(std::string_view(folded).substr(0, colon))) return RuleReading::NOT_LIFE;
    return colon == std::string::npos ? RuleReading::LIFE : read_grid(std::string_view(folded).substr(colon + 1));
}

std::string rule_refusal(std::string_view rule, RuleReading reading, std::string_view life_written) {
    if (rule.empty()) return "an empty rule is not Life (" + std::string(life_written) + ")";
    if (reading == RuleReading::LIFE_ON_ANOTHER_GRID)
        return "rule " + std::string(rule) + " names a grid other than this field (B3/S23:T320,200+1)";
    return "rule " + std::string(rule) + " is not Life (" + std::string(life_written) + ")";
}

std::string_view rule_word(std::string_view text, size_t& at) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (at < text.size() && blank(text[at])) ++at;
    size_t end = at;
    while (end < text.size() && !blank(text[end])) ++end;
    return text.substr(at, end - at);
}

bool check_life_rule_lines(const std::vector<TextLine>& lines, const std::string& source, std::string& error) {
    const TextLine* last = nullptr;
    for (const TextLine& line : lines)
        if (line.text.starts_with("#N") || line.text.starts_with("#R")) last = &line;
    if (last == nullptr || last->text.starts_with("#N")) return true;
    size_t at = 2;
    const std::string_view rule = rule_word(last->text, at);
    const RuleReading reading = read_rule(rule);
    if (reading == RuleReading::LIFE || reading == RuleReading::LIFE_ON_THIS_FIELD) return true;
    error = error_at(source, last->number, 1, rule_refusal(rule, reading, "23/3, Life's own rule"));
    return false;
}
