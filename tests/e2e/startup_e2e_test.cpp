// SPDX-License-Identifier: MIT
// Start-up and shutdown as a user meets them: usage text, allocation
// failures, the run ending on ESC.
#include <gtest/gtest.h>

#include "tests/e2e/headless_run.h"
#include "tests/support/png_reader.h"

namespace {

// The first line of the text screen, without its trailing blanks.
std::string first_screen_line(const HeadlessRun& run) {
    const std::string text = run.file("screen.txt");
    std::string line = text.substr(0, text.find('\n'));
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(StartupE2e, UsageTextLeavesTheDisplayAlone) {
    const HeadlessRun run = run_headless("", {"--dump-text", "screen.txt"}, {"/?"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "Ostrel Life  1.15  Copyright (c) 2026 the Ostrel Life developers\n"
              "ostrl115 [/[?][I][F][R]] [(delay)] [(density)] [(rand size)]\n"
              "FIRST PARAMETER\n"
              "/?\tThis screen\n"
              "/I\tRandom input on idle\n"
              "/F\tRead files sequentially on idle\n"
              "/R\tRandom fill.  The last two parameters affect this one.\n"
              "SECOND PARAMETER\n"
              "(delay)\tenter the number of generations of life to wait before reacting to dull\n"
              "\tpatterns.\n"
              "THIRD AND FOURTH PARAMETERS\n"
              "(density)\tA value of 4 indicates that on a random fill, 1 in 4 pixels will\tbe set\n"
              "(rand size)\tSize of random filled area.  Default is 150.\n");
    // The prompt the program was started from is still on the screen.
    EXPECT_EQ(first_screen_line(run), "C:\\OSTREL>ostrl115 /?");
}

TEST(StartupE2e, EscapeEndsTheMainLoopAndRestoresTheTextMode) {
    const HeadlessRun run = run_headless("key Esc\n", {"--dump-text", "screen.txt"}, {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // Mode 0x13 and then the saved mode 0x03 again: both clear the screen.
    EXPECT_EQ(first_screen_line(run), "");
}

TEST(StartupE2e, TheEndOfTheScriptIsNotTheProgramsExit) {
    const HeadlessRun run = run_headless("key P\nkey p\n", {"--dump-screen", "vga.bin"}, {});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "script ended\n");
    EXPECT_EQ(run.file("vga.bin").size(), 64000u);
}

TEST(StartupE2e, TextMemoryDumpHoldsEachCellsCharacterAndAttribute) {
    // /? prints the usage and ends in text mode: the DOS prompt stays on row 0.
    const HeadlessRun run = run_headless("", {"--dump-text-memory", "text.bin", "--dump-text", "text.txt"}, {"/?"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string memory = run.file("text.bin");
    ASSERT_EQ(memory.size(), 4000u);
    const std::string prompt = "C:\\OSTREL>ostrl115 /?";
    for (size_t i = 0; i < prompt.size(); ++i) {
        EXPECT_EQ(memory[i * 2], prompt[i]);
        EXPECT_EQ(memory[i * 2 + 1], 0x07);
    }
    EXPECT_EQ(run.file("text.txt").substr(0, prompt.size()), prompt);
}

struct AllocationCase {
    const char* buffer;
    int dos_memory;  // one byte short of what start-up needs up to this buffer
    const char* message;
    int status;
    bool text_mode_first;  // the failure comes after the switch to graphics
};

class AllocationE2e : public ::testing::TestWithParam<AllocationCase> {};

TEST_P(AllocationE2e, FailsWithItsMessageAndStatus) {
    const AllocationCase& c = GetParam();
    const HeadlessRun run = run_headless(
        "", {"--dos-memory", std::to_string(c.dos_memory), "--dump-png", "screen.png", "--dump-text", "screen.txt"},
        {});
    EXPECT_EQ(run.status, c.status) << c.buffer << ": " << run.err;
    EXPECT_EQ(run.out, std::string(c.message) + "\n");
    RgbImage screen;
    ASSERT_TRUE(read_png(run.path("screen.png"), screen)) << run.err;
    // Text mode is drawn 640 x 400, mode 0x13 320 x 200.
    EXPECT_EQ(screen.width, 640);
    if (c.text_mode_first) EXPECT_EQ(first_screen_line(run), "");  // cleared by the modes set
    else EXPECT_EQ(first_screen_line(run), "C:\\OSTREL>ostrl115");
}

// image_buffer and squish_b take 1001 paragraphs each, A_ALIVE 8005, the
// others 4002.
INSTANTIATE_TEST_SUITE_P(
    Buffers, AllocationE2e,
    ::testing::Values(
        AllocationCase{"image_buffer", 1001 * 16 - 1, "Error allocating memory for image_buffer.", 15, false},
        AllocationCase{"squish_b", 2002 * 16 - 1, "Error alocating memory for squish_b.", 15, false},
        AllocationCase{"A_ALIVE", 10007 * 16 - 1, "Error allocating memory for A_ALIVE", 15, false},
        AllocationCase{"A_EXIST", 14009 * 16 - 1, "Error allocating memory for A_EXIST", 15, false},
        AllocationCase{"A_CELLS", 18011 * 16 - 1, "Error allocating memory for array, terminating.", 1, true},
        AllocationCase{"A_BACKUP", 22013 * 16 - 1, "Error allocating memory for backup array, terminating.", 1,
                       true}));

TEST(StartupE2e, JustEnoughMemoryRuns) {
    const HeadlessRun run = run_headless("key Esc\n", {"--dos-memory", std::to_string(22013 * 16)}, {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(StartupE2e, AScriptItemTheProgramNeverTakesEndsTheRun) {
    const HeadlessRun run = run_headless("key P\nline HELLO\n", {}, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("script line 2"), std::string::npos) << run.err;
}

}  // namespace
