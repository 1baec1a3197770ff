// SPDX-License-Identifier: MIT
// Key names of the scripts, as the keystrokes a PC keyboard gives.
#pragma once

#include <cstdint>
#include <string>

// The keystroke (scan code * 256 + character code) of an ordinary character
// typed on a US keyboard; 0 when the keyboard has no such key.
uint16_t keystroke_for_character(uint8_t character);

// A name (P, Up, F1, Return, Alt+G, Ctrl+G, ...) or a KeyCode (0x2200) as a
// keystroke; false for an unknown name.
bool keystroke_for_name(const std::string& name, uint16_t& keystroke);

// The script's name of a keystroke where one gives exactly it back (p,
// Return, Alt+G, ...); false for keystrokes that only a code can say.
bool name_for_keystroke(uint16_t keystroke, std::string& name);
