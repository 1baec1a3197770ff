// SPDX-License-Identifier: MIT
// The main loop's passes, the dull-pattern watch and the command keys.
#include <gtest/gtest.h>

#include <cstring>

#include "control/main_loop.h"
#include "host/machine/default_palette.h"
#include "screens/palette.h"
#include "tests/support/program_fixture.h"

namespace {

// Drives main_loop_pass, pattern_is_dull and dispatch_command_key directly and checks the shared
// globals they leave behind, from generation and dull counts to pixels and palette. SetUp starts
// the tests from a running field at generation 1 with no dull history. The timing tests place a
// pattern and run passes until the random state moves, which marks the idle action. A key's
// handler acts at once on colours and pixels, but pausing and stepping show their effect on
// generations in the passes that follow.
class MainLoopTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        paused = 0;
        generation_count = 1;
        dull_count = 0;
        last_activity = 0;
    }

    // Runs passes until the idle action has run (it always draws two random
    // numbers); returns the number of generations computed by then, or 0.
    int generations_until_idle_action(int limit) {
        // The pass that triggers the action is included in the result. Counting from 1 leaves 0
        // free to mean that the limit was reached. Passes equal generations here because the
        // callers leave the field running.
        for (int generation = 1; generation <= limit; ++generation) {
            const uint32_t before = machine.rand_state;
            main_loop_pass();
            if (machine.rand_state != before) return generation;
        }
        return 0;
    }
};

// A block has no births or deaths, so its activity is 0 and already matches the initial
// last_activity. Generation 1 therefore counts as a repeat, and the count reaches 499 at
// generation 499.
TEST_F(MainLoopTest, AStillFieldIsDullAtThe499thGeneration) {
    place({{100, 100}, {101, 100}, {100, 101}, {101, 101}});
    EXPECT_EQ(generations_until_idle_action(2000), 499);
    EXPECT_EQ(generation_count, 500u);
    EXPECT_EQ(dull_count, 0);
    EXPECT_EQ(live_cells, 4);  // rebuilt after the idle action
}

// A blinker's activity is 4, two births and two deaths. Generation 1 differs from the initial 0
// and sets the count to 0, so the 499th repeat falls one generation later than for a still field.
TEST_F(MainLoopTest, ABlinkerIsDullAtThe500thGeneration) {
    place({{100, 100}, {101, 100}, {102, 100}});
    EXPECT_EQ(generations_until_idle_action(2000), 500);
}

TEST_F(MainLoopTest, TheIdleActionResetsTheCountButNotTheLastActivity) {
    place({{100, 100}, {101, 100}, {102, 100}});
    ASSERT_EQ(generations_until_idle_action(2000), 500);
    EXPECT_EQ(last_activity, 4);
    // last_activity is still 4, so the very next generation is already a repeat.
    EXPECT_EQ(dull_count, 0);
    // An idle action that changes nothing comes again dull_delay generations later.
    EXPECT_EQ(generations_until_idle_action(2000), 499);
}

TEST_F(MainLoopTest, ADelayOfOneActsOnTheFirstRepeatedActivity) {
    dull_delay = 1;
    place({{100, 100}, {101, 100}, {102, 100}});
    EXPECT_EQ(generations_until_idle_action(10), 2);
}

TEST_F(MainLoopTest, DullWatchComparesWithThePreviousActivity) {
    dull_delay = 3;
    // The first 0 matches the fixture's last_activity and counts 1. The count stays at 3 after the
    // dull answer: the watch itself does not clear it, a changed activity does.
    const struct {
        uint16_t activity;
        bool dull;
        uint16_t count;
    } steps[] = {{0, false, 1}, {5, false, 0}, {5, false, 1}, {5, false, 2},
                 {5, true, 3},  {7, false, 0}, {7, false, 1}};
    for (const auto& step : steps) {
        EXPECT_EQ(pattern_is_dull(step.activity), step.dull);
        EXPECT_EQ(dull_count, step.count);
    }
}

TEST_F(MainLoopTest, BirthColourAdvancesEveryPassAndSkipsZero) {
    paused = 1;
    birth_colour = 254;
    main_loop_pass();
    EXPECT_EQ(birth_colour, 255);
    main_loop_pass();
    EXPECT_EQ(birth_colour, 1);
    EXPECT_EQ(generation_count, 1u);  // paused: no generation
}

TEST_F(MainLoopTest, PausesAndStepsOneGenerationAtATime) {
    place({{100, 100}, {101, 100}, {102, 100}});
    dispatch_command_key('P');
    main_loop_pass();
    main_loop_pass();
    EXPECT_EQ(generation_count, 1u);
    dispatch_command_key('n');
    main_loop_pass();
    main_loop_pass();
    EXPECT_EQ(generation_count, 2u);
    EXPECT_EQ(paused, 1);
    // The row at columns 100 to 102 of row 100 becomes a column at 101, so row 99 gains a cell.
    EXPECT_EQ(field_cells()[99 * 320 + 101], CELL_ALIVE);  // the blinker turned once
    dispatch_command_key('p');
    main_loop_pass();
    EXPECT_EQ(generation_count, 3u);
    dispatch_command_key('N');  // while running: nothing changes
    main_loop_pass();
    main_loop_pass();
    EXPECT_EQ(generation_count, 5u);
    EXPECT_EQ(paused, 0);
}

TEST_F(MainLoopTest, WhitensTheLivePixelsOnlyWithCapitalW) {
    vga_frame_buffer()[10] = 3;
    vga_frame_buffer()[63999] = 128;
    A_CELLS[10] = CELL_ALIVE;
    dispatch_command_key('w');
    EXPECT_EQ(vga_frame_buffer()[10], 3);
    dispatch_command_key('W');
    EXPECT_EQ(vga_frame_buffer()[10], 255);
    // No cell was set alive here: a nonzero pixel is enough to be whitened.
    EXPECT_EQ(vga_frame_buffer()[63999], 255);
    EXPECT_EQ(vga_frame_buffer()[11], 0);
    EXPECT_EQ(A_CELLS[10], CELL_ALIVE);
}

TEST_F(MainLoopTest, WRecoloursThePictureBehindTheZoomWindow) {
    zoom_on = true;
    draw_target = A_BACKUP;
    A_BACKUP[500] = 7;
    vga_frame_buffer()[500] = 9;
    dispatch_command_key('W');
    EXPECT_EQ(A_BACKUP[500], 255);
    EXPECT_EQ(vga_frame_buffer()[500], 9);
}

TEST_F(MainLoopTest, DefaultColoursThenTheLifeGradientAgain) {
    set_life_palette();
    vga_frame_buffer()[321] = 77;
    dispatch_command_key('d');
    EXPECT_EQ(vga_frame_buffer()[321], 77);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(machine.dac[i][c], VGA_DEFAULT_PALETTE[i][c]);
    dispatch_command_key('L');
    EXPECT_EQ(machine.dac[1][1], 30);
    EXPECT_EQ(machine.dac[2][0], 41);
}

TEST_F(MainLoopTest, KeysWithoutACommandChangeNothing) {
    place({{5, 5}});
    const std::vector<uint8_t> picture(vga_frame_buffer(), vga_frame_buffer() + SCREEN_PIXELS);
    const auto dac = machine.dac;
    for (KeyCode key : {KeyCode('Q'), KeyCode('q'), KeyCode('f'), KeyCode('w'), KeyCode(0), KeyCode(0x8500)}) {
        dispatch_command_key(key);
        // Checked after each key, since two toggles would cancel out by the end.
        EXPECT_EQ(paused, 0);
    }
    EXPECT_EQ(std::vector<uint8_t>(vga_frame_buffer(), vga_frame_buffer() + SCREEN_PIXELS), picture);
    EXPECT_EQ(machine.dac, dac);
}

}  // namespace
