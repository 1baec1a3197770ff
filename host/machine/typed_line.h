// SPDX-License-Identifier: MIT
// A console line typed key by key, as DOS's buffered input takes it: each
// character echoed at the text cursor, Backspace taking one back, RETURN
// ending the line. The hosts with a real keyboard share it, and so does a
// replay of the keys a recording kept of a line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What DOS's buffered line input takes before it refuses more characters.
constexpr size_t LONGEST_TYPED_LINE = 127;

// One keystroke into the line with its echo, told to the machine's
// listener; true when it was RETURN, which ends the line.
bool type_into_line(std::string& line, uint16_t keystroke);

// Takes keystrokes from next_keystroke until RETURN, going on from what
// `line` already holds (typed and echoed before: a replay that hands over in
// the middle of a line). False when the line was Ctrl+Z alone, the console's
// end of input.
bool read_typed_line(std::string& line, const std::function<uint16_t()>& next_keystroke);
