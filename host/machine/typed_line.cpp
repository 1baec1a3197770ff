// SPDX-License-Identifier: MIT
#include "host/machine/typed_line.h"

#include "host/machine/machine.h"

// Builds the line from the low byte of each keystroke and keeps text and screen in step: a
// keystroke that changes nothing in the line echoes nothing.
bool read_typed_line(std::string& line, const std::function<uint16_t()>& next_keystroke) {
    line.clear();
    for (;;) {
        const uint8_t character = static_cast<uint8_t>(next_keystroke() & 0xFF);
        if (character == '\r') {
            console_echo('\r');
            console_echo('\n');
            // Ctrl+Z alone on a line is the console's end of input.
            return line != "\x1A";
        }
        if (character == '\b') {
            if (line.empty()) continue;
            line.pop_back();
            console_echo('\b');
            // The space wipes the character; the second backspace returns to its cell.
            console_echo(' ');
            console_echo('\b');
            continue;
        }
        // A full line still takes RETURN and Backspace, tested above.
        if (character == 0 || character == 0xE0 || line.size() >= LONGEST_TYPED_LINE) continue;
        line.push_back(static_cast<char>(character));
        console_echo(static_cast<char>(character));
    }
}
