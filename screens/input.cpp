// SPDX-License-Identifier: MIT
#include "screens/input.h"

#include "screens/pc.h"

uint16_t mouse_present = 0;
int16_t move_dx = 0;
int16_t move_dy = 0;

KeyCode keycode_from_keystroke(uint16_t keystroke) {
    const uint8_t character = static_cast<uint8_t>(keystroke & 0xFF);
    if (character == 0 || character == 0xE0) return static_cast<KeyCode>(keystroke & 0xFF00);
    return character;
}

KeyCode read_key() { return keycode_from_keystroke(bios_read_key()); }

KeyCode read_key_or_motion() {
    // A key that is already waiting wins over motion; the motion is
    // collected on the next poll.
    if (key_available()) return read_key();
    for (;;) {
        if (mouse_present == 1) {
            int16_t horizontal = 0;
            int16_t vertical = 0;
            mouse_read_motion(&horizontal, &vertical);
            // The driver's counts are taken by their low byte, as signed values.
            move_dx = static_cast<int8_t>(horizontal & 0xFF);
            move_dy = static_cast<int8_t>(vertical & 0xFF);
            if (move_dx != 0 || move_dy != 0) return 0;
        }
        if (key_available()) break;
    }
    return read_key();
}
