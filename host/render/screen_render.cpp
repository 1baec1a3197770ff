// SPDX-License-Identifier: MIT
#include "host/render/screen_render.h"

#include "host/render/cp437.h"
#include "host/machine/machine.h"

namespace {

// Turns the emulated machine's screen memory into pixels or UTF-8 text, reading the shared machine
// and changing nothing in it. Both renderers size the caller's frame first, then overwrite it from
// the top. Graphics pixels take their colours from the machine's DAC, while text takes them from
// this fixed table, indexed by the halves of the attribute byte.
constexpr uint8_t TEXT_COLOURS[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The VGA draws the cursor over the bottom two scan lines of its cell.
constexpr int CURSOR_FIRST_LINE = 14;

// A frame reused at the same size keeps its buffer, old pixels included, until the renderer
// overwrites them.
void set_size(RgbFrame& image, int width, int height) {
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
}

}  // namespace

uint8_t dac_to_8bit(uint8_t component) {
    const uint8_t six = component & 0x3F;
    // The top two bits fill the gap at the bottom, so the range stretches evenly: 32 gives 128 | 2
    // = 130.
    return static_cast<uint8_t>(six << 2 | six >> 4);
}

void render_graphics(RgbFrame& image) {
    set_size(image, SCREEN_WIDTH, SCREEN_HEIGHT);
    // Converting the palette once spares three conversions for each pixel.
    uint8_t colours[256][3];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) colours[i][c] = dac_to_8bit(machine.dac[i][c]);
    uint8_t* out = image.rgb.data();
    // Only the length of machine.vga ends this loop, so it must not exceed the pixel count set
    // above.
    for (const uint8_t pixel : machine.vga) {
        out[0] = colours[pixel][0];
        out[1] = colours[pixel][1];
        out[2] = colours[pixel][2];
        out += 3;
    }
}

void render_text(const ConsoleFont& font, BlinkPhase phase, RgbFrame& image) {
    set_size(image, TEXT_PIXEL_WIDTH, TEXT_PIXEL_HEIGHT);
    const size_t stride = static_cast<size_t>(TEXT_PIXEL_WIDTH) * 3;
    const bool cursor_shown = machine.cursor_visible && phase.cursor_visible;
    for (int row = 0; row < TEXT_ROWS; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            const size_t cell = static_cast<size_t>(row * TEXT_COLUMNS + column) * 2;
            const uint8_t character = machine.text[cell];
            const uint8_t attribute = machine.text[cell + 1];
            const uint8_t* foreground = TEXT_COLOURS[attribute & 0x0F];
            // Bit 7 means blinking, so backgrounds have only eight colours: 0x9E is blinking
            // yellow on blue.
            const uint8_t* background = TEXT_COLOURS[(attribute >> 4) & 0x07];
            const bool hidden = (attribute & 0x80) != 0 && !phase.characters_visible;
            const bool cursor_here =
                cursor_shown && row == machine.cursor_row && column == machine.cursor_column;
            const Glyph& glyph = font_glyph(font, character);
            for (int line = 0; line < FONT_HEIGHT; ++line) {
                uint8_t bits = hidden ? 0 : glyph[static_cast<size_t>(line)];
                // Comes after the hidden test, so the cursor still shows, in the foreground
                // colour, under a character blinked off.
                if (cursor_here && line >= CURSOR_FIRST_LINE) bits = 0xFF;
                uint8_t* out = image.rgb.data() +
                               static_cast<size_t>(row * FONT_HEIGHT + line) * stride +
                               static_cast<size_t>(column * FONT_WIDTH) * 3;
                for (int x = 0; x < FONT_WIDTH; ++x, out += 3) {
                    // The leftmost pixel is the glyph's highest bit.
                    const uint8_t* colour = (bits & (0x80 >> x)) ? foreground : background;
                    out[0] = colour[0];
                    out[1] = colour[1];
                    out[2] = colour[2];
                }
            }
        }
    }
}

std::string text_screen_utf8() {
    std::string out;
    // A code page 437 character takes at most three bytes in UTF-8.
    out.reserve(static_cast<size_t>(TEXT_ROWS) * (TEXT_COLUMNS * 3 + 1));
    for (int row = 0; row < TEXT_ROWS; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column)
            append_utf8(out, cp437_to_unicode(
                                 machine.text[static_cast<size_t>(row * TEXT_COLUMNS + column) * 2]));
        out.push_back('\n');
    }
    return out;
}
