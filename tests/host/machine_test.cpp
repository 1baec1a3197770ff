// SPDX-License-Identifier: MIT
// The emulated PC: video modes, DOS memory, random numbers, the console echo.
#include <gtest/gtest.h>

#include <cstring>

#include "host/machine/default_palette.h"
#include "host/machine/machine.h"
#include "tests/support/fake_host.h"

namespace {

// Drives the emulated PC through its global state: tests dirty video memory, the DAC, the cursor
// or the memory arena, make calls, and read the results back from machine or the return values.
// SetUp resets that shared state first, so no test depends on another's leftovers. Input comes
// from queues on the fake host (keystrokes, motions, lines), which a test fills before it reads
// them through the machine's calls.
class MachineTest : public ::testing::Test {
protected:
    FakeHost host;
    void SetUp() override { machine_reset(&host, DEFAULT_DOS_MEMORY, true); }
};

TEST_F(MachineTest, Mode13ClearsThePictureAndLoadsTheDefaultPalette) {
    vga_frame_buffer()[1234] = 7;
    set_dac_entry(3, 1, 2, 3);
    set_video_mode(MODE_VGA_256);
    EXPECT_EQ(get_video_mode(), MODE_VGA_256);
    EXPECT_EQ(vga_frame_buffer()[1234], 0);
    EXPECT_EQ(machine.dac[3][0], VGA_DEFAULT_PALETTE[3][0]);
    EXPECT_EQ(machine.dac[3][2], VGA_DEFAULT_PALETTE[3][2]);
}

TEST_F(MachineTest, Mode93KeepsThePictureButLoadsTheDefaultPalette) {
    set_video_mode(MODE_VGA_256);
    vga_frame_buffer()[63999] = 200;
    set_dac_entry(200, 1, 2, 3);
    set_video_mode(MODE_VGA_256_KEEP);
    // The keeping variant is a way to enter the mode, not a mode of its own, so the plain number
    // is reported.
    EXPECT_EQ(get_video_mode(), MODE_VGA_256);
    EXPECT_EQ(vga_frame_buffer()[63999], 200);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(machine.dac[200][c], VGA_DEFAULT_PALETTE[200][c]);
}

TEST_F(MachineTest, DefaultPaletteHasTheBiosLandmarks) {
    // Black, the EGA colours, the grey ramp, the first hue wheel and the black tail.
    const uint8_t expected[][4] = {{0, 0, 0, 0},      {6, 42, 21, 0},    {15, 63, 63, 63},
                                   {16, 0, 0, 0},     {23, 24, 24, 24},  {31, 63, 63, 63},
                                   {32, 0, 0, 63},    {40, 63, 0, 0},    {48, 0, 63, 0},
                                   {104, 0, 0, 28},   {176, 0, 0, 16},   {247, 11, 12, 16},
                                   {248, 0, 0, 0},    {255, 0, 0, 0}};
    // A row is the entry's index, then its red, green and blue in six bits: {6, 42, 21, 0} is
    // entry 6, brown. The int cast makes a failure print the index as a number, not as a
    // character.
    for (const auto& row : expected)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(VGA_DEFAULT_PALETTE[row[0]][c], row[c + 1]) << int(row[0]);
}

TEST_F(MachineTest, TextModeBlanksInAttribute7WithTheCursorHome) {
    text_memory()[0] = 'X';
    text_memory()[1] = 0x4E;
    set_cursor_position(5, 9);
    hide_cursor();
    set_video_mode(MODE_TEXT_80x25);
    for (int cell = 0; cell < TEXT_COLUMNS * TEXT_ROWS; ++cell) {
        ASSERT_EQ(text_memory()[cell * 2], ' ');
        ASSERT_EQ(text_memory()[cell * 2 + 1], 0x07);
    }
    EXPECT_EQ(machine.cursor_row, 0);
    EXPECT_EQ(machine.cursor_column, 0);
    EXPECT_TRUE(machine.cursor_visible);
}

TEST_F(MachineTest, DacKeepsSixBits) {
    // The two high bits are dropped, not clamped: 0x40 has only bit 6 set and becomes 0, where
    // clamping would give 0x3F.
    set_dac_entry(9, 0xFF, 0x40, 0x3F);
    EXPECT_EQ(machine.dac[9][0], 0x3F);
    EXPECT_EQ(machine.dac[9][1], 0x00);
    EXPECT_EQ(machine.dac[9][2], 0x3F);
}

TEST_F(MachineTest, FirstFitAllocationFreeAndLargestBlock) {
    const uint16_t total = largest_free_paragraphs();
    EXPECT_EQ(total, DEFAULT_DOS_MEMORY / 16);
    const uint16_t a = alloc_paragraphs(100);
    const uint16_t b = alloc_paragraphs(200);
    const uint16_t c = alloc_paragraphs(300);
    ASSERT_NE(a, 0);
    // Blocks lie back to back, with no header paragraph between them.
    EXPECT_EQ(b, a + 100);
    EXPECT_EQ(c, b + 200);
    free_paragraphs(b);
    // The hole of 200 takes the next block that fits, first fit.
    EXPECT_EQ(alloc_paragraphs(150), b);
    EXPECT_EQ(alloc_paragraphs(60), c + 300);  // 50 left in the hole: too small
    EXPECT_EQ(alloc_paragraphs(50), b + 150);
    free_paragraphs(a);
    // The tail behind the four blocks is the largest: 100 + 200 + 300 + 60 = 660 paragraphs lie
    // before it. The 100 freed at a don't touch the tail, so they add nothing.
    EXPECT_EQ(largest_free_paragraphs(), total - 660);
    EXPECT_EQ(alloc_paragraphs(static_cast<uint16_t>(total)), 0);
}

TEST_F(MachineTest, FreedNeighboursMergeIntoOneBlock) {
    const uint16_t a = alloc_paragraphs(1000);
    const uint16_t b = alloc_paragraphs(1000);
    // Stays allocated as a wall before the free tail, so 2000 paragraphs starting at a can only be
    // the two freed blocks joined.
    const uint16_t c = alloc_paragraphs(1000);
    (void)c;
    free_paragraphs(a);
    free_paragraphs(b);
    EXPECT_EQ(alloc_paragraphs(2000), a);
}

TEST_F(MachineTest, ArenaSizeFollowsTheSetting) {
    machine_reset(&host, 1000, true);
    // 1000 / 16 is 62.5: the half paragraph at the end is not handed out.
    EXPECT_EQ(largest_free_paragraphs(), 62);
    EXPECT_NE(alloc_paragraphs(62), 0);
    EXPECT_EQ(alloc_paragraphs(1), 0);
}

TEST_F(MachineTest, HeapAllocationsComeFromTheArenaZeroed) {
    const uint16_t before = largest_free_paragraphs();
    uint8_t* block = heap_calloc(16002);
    ASSERT_NE(block, nullptr);
    // 16002 bytes are two more than 1000 paragraphs, so the size rounds up to 1001.
    EXPECT_EQ(largest_free_paragraphs(), before - 1001);
    for (int i = 0; i < 16002; ++i) ASSERT_EQ(block[i], 0);
    block[5] = 1;
    heap_free(block);
    EXPECT_EQ(largest_free_paragraphs(), before);
    EXPECT_EQ(heap_calloc(before * 16u + 1), nullptr);
}

TEST_F(MachineTest, RandIsTheIsoCExampleGenerator) {
    // next = next * 1103515245 + 12345, result (next / 65536) % 32768.
    pc_srand(1);
    // From seed 1, next becomes 1103527590, and divided by 65536 that is 16838.
    EXPECT_EQ(pc_rand(), 16838);
    EXPECT_EQ(pc_rand(), 5758);
    EXPECT_EQ(pc_rand(), 10113);
    pc_srand(12345);
    int low = 32767, high = 0;
    for (int i = 0; i < 100000; ++i) {
        const int r = pc_rand();
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 32767);
}

TEST_F(MachineTest, KeyTestAndReadUseTheBiosBuffer) {
    host.keystrokes = {0x1950, 0x011B};
    EXPECT_TRUE(key_available());
    // The test before this read left the key in the buffer: the first one still comes out first.
    EXPECT_EQ(bios_read_key(), 0x1950);
    EXPECT_EQ(bios_read_key(), 0x011B);
    EXPECT_FALSE(key_available());
}

TEST_F(MachineTest, MotionCountersResetOnRead) {
    host.motions = {{3, -3}};
    int16_t dx = 0, dy = 0;
    mouse_read_motion(&dx, &dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -3);
    mouse_read_motion(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // The reset's answer follows the last argument of machine_reset: 0xFFFF with a mouse, 0
    // without.
    EXPECT_EQ(mouse_reset(), 0xFFFF);
    machine_reset(&host, DEFAULT_DOS_MEMORY, false);
    EXPECT_EQ(mouse_reset(), 0);
}

TEST_F(MachineTest, ConsoleLineIsReadLikeFgets) {
    host.lines = {"GLIDERS", "A VERY LONG NAME"};
    char buffer[10];
    ASSERT_TRUE(read_console_line(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "GLIDERS\n");
    ASSERT_TRUE(read_console_line(buffer, sizeof buffer));
    // Ten bytes hold nine characters and the terminator, so the long line is cut and has no
    // newline. Its remainder is dropped: the next read finds no line.
    EXPECT_STREQ(buffer, "A VERY LO");
    EXPECT_FALSE(read_console_line(buffer, sizeof buffer));
}

TEST_F(MachineTest, ConsoleEchoWritesAtTheCursorAndScrollsAtTheBottom) {
    set_video_mode(MODE_TEXT_80x25);
    text_memory()[(16 * 80 + 44) * 2 + 1] = 0x1F;
    set_cursor_position(16, 44);
    for (char c : std::string("AB\r\n")) console_echo(c);
    EXPECT_EQ(text_memory()[(16 * 80 + 44) * 2], 'A');
    EXPECT_EQ(text_memory()[(16 * 80 + 44) * 2 + 1], 0x1F);  // the attribute stays
    EXPECT_EQ(text_memory()[(16 * 80 + 45) * 2], 'B');
    EXPECT_EQ(machine.cursor_row, 17);
    EXPECT_EQ(machine.cursor_column, 0);
    set_cursor_position(24, 0);
    text_memory()[0] = 'T';
    text_memory()[80 * 2] = 'U';
    console_echo('Z');
    console_echo('\n');
    // The newline on row 24 moves the rows up by one: U goes from row 1 to row 0, Z from 24 to 23,
    // and the bottom row is blanked.
    EXPECT_EQ(text_memory()[0], 'U');
    EXPECT_EQ(text_memory()[23 * 80 * 2], 'Z');
    EXPECT_EQ(text_memory()[24 * 80 * 2], ' ');
}

}  // namespace
