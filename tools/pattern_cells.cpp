// SPDX-License-Identifier: MIT
#include "tools/pattern_cells.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// More distinct live cells than the field has cells cannot fit it.
constexpr size_t MOST_CELLS_KEPT = static_cast<size_t>(FIELD_WIDTH) * FIELD_HEIGHT;

}  // namespace

// Gathers live cells for the pattern readers and holds their text, number and message helpers.
// add_run widens a bounding box with each run and keeps the cells themselves only while they could
// still fit the field. finish, called after the last run, judges that box and moves the kept cells
// so that its top left becomes 0, 0. The text helpers work on views into the caller's text, which
// must outlive them.
void CellCollector::add_run(int64_t x, int64_t y, int64_t count) {
    if (count <= 0) return;
    // The last column is inclusive: x = 5 with count = 3 covers 5 to 7.
    const int64_t last = x + count - 1;
    // The first run sets the box outright; widening from the initial zeros would count 0, 0 as a
    // live cell.
    if (!any_) {
        left_ = x;
        right_ = last;
        top_ = bottom_ = y;
        any_ = true;
    } else {
        left_ = std::min(left_, x);
        right_ = std::max(right_, last);
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y);
    }
    // A run longer than a row is too wide whatever else the file holds.
    if (too_many_ || count > FIELD_WIDTH) {
        // Once set, this stays set: later runs store nothing but still widen the box above, so the
        // size in the error covers the whole pattern.
        too_many_ = true;
        return;
    }
    for (int64_t i = x; i <= last; ++i) {
        // The set drops repeats, so a cell given twice counts once towards the limit.
        cells_.emplace(y, i);
        if (cells_.size() > MOST_CELLS_KEPT) {
            too_many_ = true;
            cells_.clear();
            return;
        }
    }
}

bool CellCollector::finish(const std::string& source, Pattern& pattern, std::string& error,
                           bool empty_allowed) const {
    // Both edges are inclusive, hence the + 1: left -2 and right 3 make a width of 6.
    const int64_t width = any_ ? right_ - left_ + 1 : 0;
    const int64_t height = any_ ? bottom_ - top_ + 1 : 0;
    // Compared in 64 bits, before the casts to int below. When too_many_ is set the box is itself
    // larger than the field, so the message never names a size that fits.
    if (width > FIELD_WIDTH || height > FIELD_HEIGHT || too_many_) {
        error = too_large_error(source, width, height);
        return false;
    }
    if (!any_ && !empty_allowed) {
        error = source + ": no live cells";
        return false;
    }
    pattern.width = static_cast<int>(width);
    pattern.height = static_cast<int>(height);
    pattern.cells.clear();
    pattern.cells.reserve(cells_.size());
    // Pairs are stored as (y, x) but handed over as (x, y); the set's order makes the cells come
    // out row by row, left to right.
    for (const auto& [y, x] : cells_) pattern.cells.emplace_back(static_cast<int>(x - left_), static_cast<int>(y - top_));
    return true;
}

std::vector<TextLine> split_lines(std::string_view text) {
    std::vector<TextLine> lines;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 1;
    size_t start = 0;
    // A line end at the very end adds no further line: "a\nb\n" gives two lines, while "a\n\nb"
    // gives three, the second empty.
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        // A last line without a line end runs to the end of the text; start then lands one past it
        // and the loop stops.
        if (end == std::string_view::npos) end = text.size();
        lines.push_back({number++, text.substr(start, end - start)});
        // CR LF is one line end; CR alone ends the lines of old Mac files.
        start = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    }
    return lines;
}

std::string_view trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view without_trailing_blanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string lowercase(std::string_view text) {
    std::string out;
    // The cast matters because tolower is undefined for negative values, which a signed char holds
    // from 0x80 up.
    for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string error_at(const std::string& source, int line, int column, const std::string& what) {
    return source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
}

std::string quoted_line(std::string_view line) {
    constexpr size_t LONGEST_QUOTE = 40;
    std::string out = "'";
    // The limit counts bytes of the line, not of the output: an escaped byte takes four
    // characters.
    for (size_t i = 0; i < line.size() && i < LONGEST_QUOTE; ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte >= 32 && byte < 127) {
            out += line[i];
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out + (line.size() > LONGEST_QUOTE ? "...'" : "'");
}

// True means refused, with error set. A byte order mark followed by nothing but blanks counts as
// empty too.
bool refuse_blank_text(std::string_view text, const std::string& source, std::string& error) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (!trim(text).empty()) return false;
    error = source + ": the file is empty";
    return true;
}

namespace {

// Shared by the message and the test that recognises it, so a change of wording here keeps the two
// in step.
std::string does_not_fit() {
    return " does not fit the " + std::to_string(FIELD_WIDTH) + " x " + std::to_string(FIELD_HEIGHT) + " field";
}

}  // namespace

std::string too_large_error(const std::string& source, int64_t width, int64_t height) {
    return source + ": " + std::to_string(width) + " x " + std::to_string(height) + does_not_fit();
}

bool is_too_large_error(const std::string& error) { return error.ends_with(does_not_fit()); }

bool read_signed_number(std::string_view text, size_t& i, int64_t& value, int64_t largest) {
    const auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    size_t at = i;
    bool negative = false;
    // A sign needs a digit straight after it; "-" alone or "- 5" is no number.
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    if (!digit(at)) return false;
    int64_t read = 0;
    while (digit(at)) {
        const int64_t next = text[at++] - '0';
        // Tested before multiplying, so read cannot overflow. With largest = 100 and read = 10, a
        // next digit 0 passes (100 / 10 = 10), but 1 is refused (99 / 10 = 9).
        if (read > (largest - next) / 10) return false;
        read = read * 10 + next;
    }
    value = negative ? -read : read;
    i = at;
    return true;
}

std::string number_beyond(std::string_view text, size_t i, int64_t largest) {
    size_t end = i;
    if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
    const size_t digits = end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == digits) return "";
    int64_t value = 0;
    size_t at = i;
    // Works on a copy of the position; success means the number is in range and there is nothing
    // to report.
    if (read_signed_number(text, at, value, largest)) return "";
    std::string shown(text.substr(i, end - i));
    if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
    return "the number " + shown + " lies beyond " +
           (largest == LARGEST_COORDINATE ? std::string("10^18") : std::to_string(largest)) +
           " either way, the farthest this tool reads";
}

std::string shown_character(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // A space is shown as byte 0x20, since between quotes it would be hard to recognise;
    // quoted_line leaves spaces as they are.
    if (byte > 32 && byte < 127) return std::string("'") + c + "'";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}
