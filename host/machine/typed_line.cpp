// SPDX-License-Identifier: MIT
#include "host/machine/typed_line.h"

#include "host/machine/machine.h"

bool type_into_line(std::string& line, uint16_t keystroke) {
    // Every keystroke the line takes, even one it refuses, so that a
    // recording of it replays to the same line and the same echo.
    if (machine.listener) machine.listener->typed_into_line(keystroke);
    const uint8_t character = static_cast<uint8_t>(keystroke & 0xFF);
    if (character == '\r') {
        console_echo('\r');
        console_echo('\n');
        return true;
    }
    if (character == '\b') {
        if (line.empty()) return false;
        line.pop_back();
        console_echo('\b');
        console_echo(' ');
        console_echo('\b');
        return false;
    }
    if (character == 0 || character == 0xE0 || line.size() >= LONGEST_TYPED_LINE) return false;
    line.push_back(static_cast<char>(character));
    console_echo(static_cast<char>(character));
    return false;
}

bool read_typed_line(std::string& line, const std::function<uint16_t()>& next_keystroke) {
    while (!type_into_line(line, next_keystroke())) {
    }
    // Ctrl+Z alone on a line is the console's end of input.
    return line != "\x1A";
}
