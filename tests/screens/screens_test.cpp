// SPDX-License-Identifier: MIT
// The Life palette and the switch to text screens and back.
#include <gtest/gtest.h>

#include "host/machine/default_palette.h"
#include "screens/palette.h"
#include "tests/support/program_fixture.h"

namespace {

using ScreensTest = ProgramFixture;

TEST_F(ScreensTest, LifePaletteEntries) {
    set_life_palette();
    // Each row is a palette entry followed by its red, green and blue, in the DAC's 6-bit range of
    // 0 to 63.
    const uint8_t expected[][4] = {{1, 40, 30, 30},  {2, 41, 36, 31},  {23, 62, 57, 52},
                                   {24, 40, 58, 53}, {29, 45, 35, 58}, {34, 50, 40, 30},
                                   {255, 41, 37, 53}};
    for (const auto& row : expected)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(machine.dac[row[0]][c], row[c + 1]) << int(row[0]);
    // Entry 0 lies outside the Life colours and keeps its default.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(machine.dac[0][c], VGA_DEFAULT_PALETTE[0][c]);
    for (int i = 1; i < 256; ++i) {
        EXPECT_GE(machine.dac[i][0], 30);
        EXPECT_LE(machine.dac[i][2], 62);
    }
}

TEST_F(ScreensTest, ATextScreenGivesThePictureBackUnchanged) {
    // Each row starts at a different phase (pixel 320 holds 2241 mod 256 = 193, pixel 0 holds 0),
    // so a copy shifted by a row would not match.
    for (int i = 0; i < SCREEN_PIXELS; ++i) vga_frame_buffer()[i] = static_cast<uint8_t>(i * 7 + i / 320);
    place({{1, 1}, {2, 2}});
    // Taken after place(), so that whatever it draws belongs to the expected picture.
    const std::vector<uint8_t> picture(vga_frame_buffer(), vga_frame_buffer() + SCREEN_PIXELS);
    enter_text_screen();
    EXPECT_EQ(get_video_mode(), MODE_TEXT_80x25);
    live_cells = 0;  // the library's delete borrows A_ALIVE meanwhile
    set_dac_entry(5, 0, 0, 0);
    leave_text_screen();
    EXPECT_EQ(get_video_mode(), MODE_VGA_256);
    EXPECT_EQ(std::vector<uint8_t>(vga_frame_buffer(), vga_frame_buffer() + SCREEN_PIXELS), picture);
    EXPECT_EQ(live_cells, 2);
    // The first cell, (1, 1), as an offset: 1 * 320 + 1.
    EXPECT_EQ(A_ALIVE[0], 321);
    EXPECT_EQ(machine.dac[2][1], 36);  // the Life palette is back
}

TEST_F(ScreensTest, BeforeTheBackupExistsOnlyTheModeChanges) {
    // A null A_BACKUP means there is nowhere to save to; the 9 on the screen must not turn up in
    // backup.
    A_BACKUP = nullptr;
    vga_frame_buffer()[0] = 9;
    enter_text_screen();
    EXPECT_EQ(get_video_mode(), MODE_TEXT_80x25);
    EXPECT_EQ(backup[0], 0);
}

TEST_F(ScreensTest, WithTheZoomWindowOpenTheBackupIsNotOverwritten) {
    // The flag is set by hand, without opening a window. The 42 stands for the hidden picture,
    // which saving the screen would replace with 1.
    zoom_on = true;
    backup[100] = 42;
    vga_frame_buffer()[100] = 1;
    enter_text_screen();
    EXPECT_EQ(backup[100], 42);
}

}  // namespace
