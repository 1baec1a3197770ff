// SPDX-License-Identifier: MIT
// The help page: the running figures, the keys of the main loop and of the
// edit mode; S opens the status screen from it.
#pragma once

#include <cstdint>

// The key that shows the hidden lines instead (Alt + 168 on the keypad).
constexpr uint8_t HIDDEN_LINES_KEY = 0xA8;
constexpr int HIDDEN_LINE_BUFFER = 256;

// Returns 0 when the page has been left.
int show_help();
// Restores in place a text stored scrambled (of even length).
void unscramble_text(char* text);

// The three hidden lines as stored, scrambled.
extern const char* const HIDDEN_LINES[3];
