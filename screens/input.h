// SPDX-License-Identifier: MIT
// Keystrokes as KeyCodes, and the mouse motion of the edit mode.
#pragma once

#include <cstdint>

// An ordinary key: its character code. An extended key: scan code * 256.
// 0 names no key.
using KeyCode = uint16_t;

constexpr KeyCode KEY_CTRL_G = 7;
constexpr KeyCode KEY_RETURN = 13;
constexpr KeyCode KEY_ESC = 27;
constexpr KeyCode KEY_SPACE = 32;
constexpr KeyCode KEY_ALT_G = 0x2200;
constexpr KeyCode KEY_F1 = 0x3B00;
constexpr KeyCode KEY_F2 = 0x3C00;
constexpr KeyCode KEY_HOME = 0x4700;
constexpr KeyCode KEY_UP = 0x4800;
constexpr KeyCode KEY_PGUP = 0x4900;
constexpr KeyCode KEY_LEFT = 0x4B00;
constexpr KeyCode KEY_RIGHT = 0x4D00;
constexpr KeyCode KEY_END = 0x4F00;
constexpr KeyCode KEY_DOWN = 0x5000;
constexpr KeyCode KEY_PGDN = 0x5100;

// 1 when the mouse driver answered its reset at start-up.
extern uint16_t mouse_present;
// The pending cursor move in cells, positive right and down.
extern int16_t move_dx;
extern int16_t move_dy;

// A BIOS keystroke (scan * 256 + character) as a KeyCode: character 0 or
// 0xE0 marks an extended key, so grey and keypad cursor keys give one code.
KeyCode keycode_from_keystroke(uint16_t keystroke);

// Waits for a key and returns it.
KeyCode read_key();
// Waits for a key or mouse motion; 0 means the mouse moved, by move_dx, move_dy.
KeyCode read_key_or_motion();
