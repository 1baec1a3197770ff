// SPDX-License-Identifier: MIT
// What the window shows, frame by frame, against reviewed golden pictures.
// OSTREL_UPDATE_GOLDEN=1 rewrites them; look at every one before committing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/render/console_font.h"
#include "host/machine/machine.h"
#include "host/render/png_writer.h"
#include "host/render/screen_render.h"
#include "host/sdl/blink.h"
#include "screens/palette.h"
#include "tests/support/golden.h"
#include "tests/support/png_reader.h"

namespace {

// Renders the emulated screen to RGB and compares it with stored PNG pictures. A test fills video
// memory and the DAC, calls render_graphics or render_text, and passes the frame here. When
// goldens are being updated the frame is written first and then read back and compared like any
// other, so an update run also checks the PNG round trip. The second blink phase has no picture of
// its own: it is compared with the first, pixel by pixel.
void expect_golden(const RgbFrame& frame, const std::string& name) {
    const std::string path = golden_path(name);
    if (updating_golden()) {
        std::string error;
        ASSERT_TRUE(write_png(path, frame.width, frame.height, frame.rgb, error)) << error;
    }
    RgbImage golden;
    ASSERT_TRUE(read_png(path, golden)) << path;
    EXPECT_EQ(golden.width, frame.width);
    EXPECT_EQ(golden.height, frame.height);
    EXPECT_TRUE(golden.rgb == frame.rgb) << name << " differs from the golden picture";
}

// A cell is two bytes, character then attribute: row 2, column 4 is cell 164, bytes 328 and 329.
// Nothing is clipped, so callers must stay within 25 rows of 80.
void put(int row, int column, uint8_t character, uint8_t attribute) {
    text_memory()[(row * 80 + column) * 2] = character;
    text_memory()[(row * 80 + column) * 2 + 1] = attribute;
}

// Every foreground on every background, a double and a single box, a
// blinking line and the cursor.
void draw_test_text_screen() {
    // Comes first because setting the mode blanks the text memory.
    set_video_mode(MODE_TEXT_80x25);
    // Backgrounds stop at 7 because the attribute's top bit means blinking: background 1 with
    // foreground 14 is 0x1E.
    for (int background = 0; background < 8; ++background)
        for (int foreground = 0; foreground < 16; ++foreground)
            put(2 + background, 4 + foreground * 3, static_cast<uint8_t>('A' + foreground),
                static_cast<uint8_t>(background << 4 | foreground));
    const char* boxes[] = {"\xC9\xCD\xCD\xCD\xBB \xDA\xC4\xC4\xC4\xBF", "\xBA   \xBA \xB3 \xB0\xB1\xB2\xB3",
                           "\xC8\xCD\xCD\xCD\xBC \xC0\xC4\xC4\xC4\xD9"};
    for (int line = 0; line < 3; ++line)
        for (int i = 0; boxes[line][i] != 0; ++i) put(12 + line, 4 + i, static_cast<uint8_t>(boxes[line][i]), 0x1E);
    const std::string blinking = "Blinking text";
    // 0x8C is the blink bit with foreground 12 on black. The 13 letters fill columns 4 to 16 of
    // row 16.
    for (size_t i = 0; i < blinking.size(); ++i) put(16, 4 + static_cast<int>(i), static_cast<uint8_t>(blinking[i]), 0x8C);
    set_cursor_position(18, 4);
}

class RenderGolden : public ::testing::Test {
protected:
    void SetUp() override { machine_reset(nullptr, DEFAULT_DOS_MEMORY, false); }
};

TEST_F(RenderGolden, GraphicsThroughTheLifePalette) {
    set_video_mode(MODE_VGA_256);
    set_life_palette();
    // Columns 0 to 255 show the palette entry of their own number; the 64 columns left show the
    // row number, 0 to 199.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) vga_frame_buffer()[y * 320 + x] = static_cast<uint8_t>(x < 256 ? x : y);
    // Set after the pixels are drawn: they hold indexes, so column 255 must still come out in the
    // new colour.
    set_dac_entry(255, 63, 0, 32);
    RgbFrame frame;
    render_graphics(frame);
    expect_golden(frame, "graphics-life-palette.png");
}

TEST_F(RenderGolden, TextScreenInBothBlinkPhases) {
    ConsoleFont font;
    std::string error;
    ASSERT_TRUE(load_default_console_font(font, error)) << error;
    draw_test_text_screen();
    RgbFrame shown, hidden;
    render_text(font, blink_phase_at(0), shown);
    expect_golden(shown, "text-colours-boxes.png");
    // Half a blink later the blinking line is gone; nothing else changes
    // but the cursor, which blinks twice as fast.
    render_text(font, blink_phase_at(CHARACTER_BLINK_HALF_MS), hidden);
    for (int y = 0; y < TEXT_PIXEL_HEIGHT; ++y)
        for (int x = 0; x < TEXT_PIXEL_WIDTH; ++x) {
            const size_t at = (static_cast<size_t>(y) * TEXT_PIXEL_WIDTH + x) * 3;
            // Characters are 8 by 16 pixels, so dividing gives the text cell: the blinking letters
            // cover x 32 to 135 and y 256 to 271. Row 18 is left out below because the cursor
            // there may differ.
            const bool in_blinking_line = y / 16 == 16 && x / 8 >= 4 && x / 8 < 17;
            if (in_blinking_line) {
                ASSERT_EQ(hidden.rgb[at], 0) << x << "," << y;  // black background
            } else if (y / 16 != 18) {
                ASSERT_EQ(hidden.rgb[at], shown.rgb[at]) << x << "," << y;
            }
        }
}

TEST(BlinkPhase, CursorBlinksTwiceAsFastAsCharacters) {
    EXPECT_TRUE(blink_phase_at(0).characters_visible);
    EXPECT_TRUE(blink_phase_at(0).cursor_visible);
    EXPECT_FALSE(blink_phase_at(CURSOR_BLINK_HALF_MS).cursor_visible);
    EXPECT_TRUE(blink_phase_at(CURSOR_BLINK_HALF_MS).characters_visible);
    // A phase flips exactly at its half period, and twice that period brings the characters back.
    EXPECT_FALSE(blink_phase_at(CHARACTER_BLINK_HALF_MS).characters_visible);
    EXPECT_TRUE(blink_phase_at(2 * CHARACTER_BLINK_HALF_MS).characters_visible);
}

}  // namespace
