// SPDX-License-Identifier: MIT
// A console line typed key by key, as DOS's buffered input takes it: each
// character echoed at the text cursor, Backspace taking one back, RETURN
// ending the line. The hosts with a real keyboard share it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What DOS's buffered line input takes before it refuses more characters.
constexpr size_t LONGEST_TYPED_LINE = 127;

// Takes keystrokes from next_keystroke until RETURN. False when the line was
// Ctrl+Z alone, the console's end of input.
bool read_typed_line(std::string& line, const std::function<uint16_t()>& next_keystroke);
