// SPDX-License-Identifier: MIT
// What the pattern readers share: the live cells as they are found, made
// into a Pattern, the lines of a file with their numbers, and the messages
// that every reader gives alike.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/pattern_formats.h"

// Collects live cells at any coordinates a file may give. A file can ask for
// far more cells than memory holds ("999999999o"), so only cells that could
// still fit the field are kept; the box is followed for all of them, and it
// alone then says that the pattern does not fit.
class CellCollector {
public:
    void add_run(int64_t x, int64_t y, int64_t count);
    // The cells relative to their box, or false when the box does not fit
    // or, unless empty_allowed, when there are no cells at all: a file that
    // gives nothing to import is broken or cut short.
    bool finish(const std::string& source, Pattern& pattern, std::string& error, bool empty_allowed = false) const;
    // The box's top left in the file's own coordinates (0, 0 without cells).
    int64_t left() const { return any_ ? left_ : 0; }
    int64_t top() const { return any_ ? top_ : 0; }

private:
    std::set<std::pair<int64_t, int64_t>> cells_;  // (y, x): in reading order
    bool too_many_ = false;
    bool any_ = false;
    int64_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

struct TextLine {
    int number;  // from 1
    std::string_view text;  // without the line end (LF, CR LF or CR)
};
// A byte order mark at the start is passed over.
std::vector<TextLine> split_lines(std::string_view text);

std::string_view trim(std::string_view text);
// Editors leave spaces and tabs at line ends; they are no cells.
std::string_view without_trailing_blanks(std::string_view text);
std::string lowercase(std::string_view text);
// "source:line:column: what"
std::string error_at(const std::string& source, int line, int column, const std::string& what);
// The character as a message shows it: 'q', or a byte value when it cannot be seen.
std::string shown_character(char c);
// A line of a file as a message quotes it: '#Life 1.05', at most 40
// characters, bytes that cannot be seen as \xNN.
std::string quoted_line(std::string_view line);

// "source: the file is empty" when the text holds nothing but blanks and
// line ends; every reader starts with it.
bool refuse_blank_text(std::string_view text, const std::string& source, std::string& error);
// "source: 400 x 10 does not fit the 320 x 200 field", which
// is_too_large_error recognises.
std::string too_large_error(const std::string& source, int64_t width, int64_t height);

// Coordinates as far out as 10^18 either way: golly writes positions beyond
// 32 bits for patterns that have travelled far, and sums of such numbers
// and a field's sizes stay well inside 64 bits.
constexpr int64_t LARGEST_COORDINATE = 1000000000000000000;
// An optionally signed decimal of at most `largest` at text[i]; i moves
// past it. False, i unmoved, when there is none or it is larger.
bool read_signed_number(std::string_view text, size_t& i, int64_t& value, int64_t largest = LARGEST_COORDINATE);
// When text[i] holds a decimal beyond `largest`: what a reader says of it
// ("the number 99999999999999999999 lies beyond 10^18 either way, the
// farthest this tool reads"), so that a line of two numbers is never
// called something else. Empty when there is no such number.
std::string number_beyond(std::string_view text, size_t i, int64_t largest = LARGEST_COORDINATE);
