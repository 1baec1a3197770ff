// SPDX-License-Identifier: MIT
// What the window showed last, so that it draws again only when the
// emulated screen has changed: a paused field costs no drawing at all.
#pragma once

#include <array>
#include <cstdint>

#include "host/render/screen_render.h"
#include "screens/pc.h"

struct ShownScreen {
    bool valid = false;
    uint8_t video_mode = 0;
    std::array<uint8_t, SCREEN_PIXELS> vga{};
    std::array<std::array<uint8_t, 3>, 256> dac{};
    std::array<uint8_t, TEXT_COLUMNS * TEXT_ROWS * 2> text{};
    uint8_t cursor_row = 0;
    uint8_t cursor_column = 0;
    bool cursor_shown = false;
    bool blinking_shown = false;
};

// True when the machine's screen, at this phase of the blinking, would draw
// otherwise than the one remembered in `shown`, which then takes its place.
// Only what the picture depends on counts: the palette in graphics, the
// cursor and the blink phase in text mode where something blinks.
bool screen_changed(ShownScreen& shown, BlinkPhase phase);
