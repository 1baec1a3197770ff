// SPDX-License-Identifier: MIT
// What the emulated PC's screen shows, as RGB pixels and as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/render/console_font.h"

constexpr int TEXT_PIXEL_WIDTH = 640;   // 80 cells of 8 pixels
constexpr int TEXT_PIXEL_HEIGHT = 400;  // 25 cells of 16 pixels

struct RgbFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height red, green, blue triples, row by row
};

// The VGA's blinking, which a window host alternates and a dump takes visible.
struct BlinkPhase {
    bool characters_visible = true;  // off: blinking characters drawn in their background
    bool cursor_visible = true;      // off: no cursor underline, whatever the machine's cursor
};

// A 6-bit DAC component as 8 bits, so that 63 gives 255.
uint8_t dac_to_8bit(uint8_t component);

// Mode 0x13: 320 x 200, each pixel of machine.vga through machine.dac.
void render_graphics(RgbFrame& image);

// Text mode: 640 x 400, machine.text drawn with the font in the 16 text colours.
void render_text(const ConsoleFont& font, BlinkPhase phase, RgbFrame& image);

// 25 lines of 80 characters, each followed by '\n', in UTF-8.
std::string text_screen_utf8();
