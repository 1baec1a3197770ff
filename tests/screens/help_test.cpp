// SPDX-License-Identifier: MIT
// The help page's look, the hidden lines and the status screen behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "control/main_loop.h"
#include "control/program_main.h"
#include "screens/status.h"
#include "engine/generation.h"
#include "screens/help.h"
#include "screens/text_draw.h"
#include "tests/support/program_fixture.h"

namespace {

TEST(HiddenLines, TheStoredBytesUnscrambleToTheGreeting) {
    const char* expected[3] = {"Thanks for playing, friend", "Made with care by us", "for every Life lover"};
    for (int i = 0; i < 3; ++i) {
        char line[HIDDEN_LINE_BUFFER];
        std::strcpy(line, HIDDEN_LINES[i]);
        EXPECT_STRNE(line, expected[i]);  // not readable as stored
        unscramble_text(line);
        EXPECT_STREQ(line, expected[i]);
    }
}

TEST(HiddenLines, TheGeneratorGoesOnFromTheFixedSeed) {
    char line[HIDDEN_LINE_BUFFER];
    std::strcpy(line, HIDDEN_LINES[1]);
    unscramble_text(line);
    const int after = pc_rand();
    pc_srand(1953);
    for (int i = 0; i < 20; ++i) pc_rand();
    EXPECT_EQ(after, pc_rand());
}

// Takes a copy of text memory at every blocking key read.
struct ScreenTaker : FakeHost {
    std::vector<std::vector<uint8_t>> screens;
    void feed_keyboard(bool wait) override {
        if (wait) screens.emplace_back(machine.text.begin(), machine.text.end());
        FakeHost::feed_keyboard(wait);
    }
};

class HelpTest : public ProgramFixture {
protected:
    ScreenTaker taker;
    void SetUp() override {
        ProgramFixture::SetUp();
        machine.host = &taker;
        generation_count = 1200;
        run_start = 1000;
        key_time = 5000;
        text_attr = TEXT_ATTR_DEFAULT;
        box_attr = BOX_ATTR_DEFAULT;
        status_step_routine = next_generation;
    }
    static uint8_t attribute(const std::vector<uint8_t>& screen, int row, int column) {
        return screen[(row * 80 + column) * 2 + 1];
    }
    static std::string row_text(const std::vector<uint8_t>& screen, int row, int column, int width) {
        std::string out;
        for (int i = 0; i < width; ++i) out += static_cast<char>(screen[(row * 80 + column + i) * 2]);
        return out;
    }
};

TEST_F(HelpTest, FiguresFrameSeparatorsAndNotice) {
    taker.keystrokes = {0x1E78};  // x: any other key leaves
    EXPECT_EQ(show_help(), 0);
    ASSERT_EQ(taker.screens.size(), 1u);
    const auto& page = taker.screens[0];
    EXPECT_EQ(row_text(page, 1, 15, 4), "1200");
    EXPECT_EQ(row_text(page, 1, 44, 4), "0300");  // 1200 * 1000 / 4000
    const unsigned memory = largest_free_paragraphs() * 16u / 1000u;
    EXPECT_EQ(row_text(page, 1, 73, 3), std::to_string(memory + 1000).substr(1));
    for (int column = 0; column < 80; ++column) {
        ASSERT_EQ(attribute(page, 11, column), 0x5E) << column;  // written in 0x5F, shown as the frame
        ASSERT_EQ(attribute(page, 19, column), 0x5E) << column;
    }
    EXPECT_EQ(row_text(page, 11, 0, 2), "\xC3\xC4");
    EXPECT_EQ(row_text(page, 19, 79, 1), "\xB4");
    EXPECT_EQ(attribute(page, 3, 0), 0x5E);
    EXPECT_EQ(attribute(page, 24, 40), 0x5E);
    EXPECT_EQ(attribute(page, 20, 3), 0x0D);
    EXPECT_EQ(attribute(page, 8, 33), 0x1F);
    EXPECT_EQ(attribute(page, 5, 3), 0x07);
    EXPECT_EQ(attribute(page, 4, 34), 0x14);  // the box of "Active Mode"
    EXPECT_EQ(box_attr, 0x14);
    EXPECT_EQ(text_attr, 0x07);
    EXPECT_EQ(get_video_mode(), MODE_VGA_256);
}

// The rate is worked out in unsigned 32 bits, as the DOS program did: past
// 4 294 967 generations the product wraps and the figure is wrong.
TEST_F(HelpTest, TheRateWrapsInThirtyTwoBitsPastFourMillionGenerations) {
    generation_count = 4295000;  // * 1000 wraps to 32704; the run took 4000 ms
    taker.keystrokes = {0x1E78};
    show_help();
    ASSERT_EQ(taker.screens.size(), 1u);
    EXPECT_EQ(row_text(taker.screens[0], 1, 44, 4), "0008");
    EXPECT_EQ(row_text(taker.screens[0], 1, 15, 4), "5160");  // the low 16 bits, 35160, in 4 digits
}

// Any two readings of the 32-bit millisecond clock: it wraps, and a script
// or a recording may step it back. Where the DOS program did not divide by
// zero, the figure is the one it showed; equal readings show 0.
struct HelpClockCase {
    const char* name;
    uint32_t run_start;
    uint32_t key_time;
    const char* rate;
};

// The case by its name, for the test's list and messages.
void PrintTo(const HelpClockCase& c, std::ostream* os) { *os << c.name; }

class HelpClock : public HelpTest, public ::testing::WithParamInterface<HelpClockCase> {};

TEST_P(HelpClock, TheRateIsShownForAnyTwoReadings) {
    run_start = GetParam().run_start;
    key_time = GetParam().key_time;
    taker.keystrokes = {0x1E78};
    EXPECT_EQ(show_help(), 0);
    ASSERT_EQ(taker.screens.size(), 1u);
    EXPECT_EQ(row_text(taker.screens[0], 1, 44, 4), GetParam().rate);
    EXPECT_EQ(row_text(taker.screens[0], 1, 15, 4), "1200");
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, HelpClock,
    ::testing::Values(HelpClockCase{"Forward", 1000, 5000, "0300"},
                      // 4000 ms across the wrap: the same 300.
                      HelpClockCase{"Wrapped", 0xFFFFF830u, 2000, "0300"},
                      HelpClockCase{"Equal", 7000, 7000, "0000"},
                      HelpClockCase{"EqualAtTheTop", 0xFFFFFFFFu, 0xFFFFFFFFu, "0000"},
                      // A step back is a vast unsigned time: 1 200 000 / 4294967295.
                      HelpClockCase{"OneBack", 5000, 4999, "0000"},
                      HelpClockCase{"HalfTheClockBack", 0x80000000u, 0, "0000"},
                      // 1 200 000 a second: its low 16 bits are 20352.
                      HelpClockCase{"OneMillisecond", 1, 2, "0352"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The status screen's clock: start is the reading before the first line,
// less one; each line reads it again. A clock stepping by `step` a reading.
struct StatusClockCase {
    const char* name;
    uint32_t first_reading;
    uint32_t step;
    std::vector<const char*> rates;  // the first lines' Gen/Sec column
};

void PrintTo(const StatusClockCase& c, std::ostream* os) { *os << c.name; }

class StatusClock : public HelpTest, public ::testing::WithParamInterface<StatusClockCase> {};

TEST_P(StatusClock, TheRateIsShownForAnyReadings) {
    // Four lines of the status screen, then its key and the help's; the
    // status lines are read at the test that finds the key.
    struct SteppingClock : ScreenTaker {
        uint32_t reading = 0;
        uint32_t step = 0;
        int polls = 0;
        std::vector<uint8_t> status;
        uint32_t clock_ms() override { return reading += step; }
        void feed_keyboard(bool wait) override {
            if (!wait && keystrokes.size() == 1) {
                status.assign(machine.text.begin(), machine.text.end());
                if (polls++ < 4) return;
            }
            ScreenTaker::feed_keyboard(wait);
        }
    } clock;
    clock.reading = GetParam().first_reading - GetParam().step;
    clock.step = GetParam().step;
    clock.keystrokes = {0x1F73, 0x1E78};
    machine.host = &clock;
    place({{100, 100}, {101, 100}, {102, 100}});
    show_help();
    ASSERT_EQ(clock.polls, 5);
    for (size_t line = 0; line < GetParam().rates.size(); ++line)
        EXPECT_EQ(row_text(clock.status, static_cast<int>(3 + line), 27, 5), GetParam().rates[line]) << "line " << line;
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, StatusClock,
    ::testing::Values(
        // 1 ms a reading: start = first - 1, so line n is n * 1000 / (n + 2).
        StatusClockCase{"Forward", 1000, 1, {"00000", "00333", "00500", "00600"}},
        StatusClockCase{"Wrapped", 0xFFFFFFFEu, 1, {"00000", "00333", "00500", "00600"}},
        // The same reading again and again: every line is one millisecond in.
        StatusClockCase{"Equal", 5000, 0, {"00000", "01000", "02000", "03000"}},
        // One back a reading: the first line meets start exactly, then the
        // signed time goes negative and so does the rate (-1000), as on DOS.
        StatusClockCase{"OneBack", 5000, 0xFFFFFFFFu, {"00000", "64536", "64536", "64536"}},
        StatusClockCase{"OneBackAtZero", 0, 0xFFFFFFFFu, {"00000", "64536", "64536", "64536"}},
        // Two back a reading: never equal, so the DOS program's figures.
        StatusClockCase{"TwoBack", 5000, 0xFFFFFFFEu, {"00000", "65203", "65136", "65108"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(HelpTest, HiddenLinesThenANormalPageAgain) {
    taker.keystrokes = {HIDDEN_LINES_KEY, 0x1E78, 0x1E78};
    show_help();
    ASSERT_EQ(taker.screens.size(), 2u);
    EXPECT_EQ(row_text(taker.screens[1], 20, 3, 26), "Thanks for playing, friend");
    EXPECT_EQ(row_text(taker.screens[1], 21, 3, 20), "Made with care by us");
    EXPECT_EQ(attribute(taker.screens[1], 22, 3), 0x0D);
    show_help();
    EXPECT_EQ(attribute(taker.screens[2], 5, 3), 0x07);
    EXPECT_EQ(row_text(taker.screens[2], 20, 3, 22), "Ostrel Life 1.15, 2026");
}

TEST_F(HelpTest, StatusRunsGenerationsIntoTheSavedPicture) {
    place({{100, 100}, {101, 100}, {102, 100}});
    // s opens the status screen; a key after three polls ends it and the help.
    struct Delayed : ScreenTaker {
        int polls = 0;
        void feed_keyboard(bool wait) override {
            if (!wait && keystrokes.size() == 1 && polls++ < 3) return;
            ScreenTaker::feed_keyboard(wait);
        }
    } delayed;
    delayed.keystrokes = {0x1F73, 0x1E78};
    machine.host = &delayed;
    show_help();
    // Three generations: the blinker stands vertical on the restored screen.
    EXPECT_EQ(vga_frame_buffer()[99 * 320 + 101], birth_colour);
    EXPECT_EQ(vga_frame_buffer()[100 * 320 + 100], 0);
    EXPECT_EQ(engine_picture, draw_target);
    EXPECT_EQ(generation_count, 1200u);  // the status screen keeps its own count
    EXPECT_EQ(total_sites, 9u);
}

TEST_F(HelpTest, AKeyWaitingAtTheStatusScreenEndsItAtOnce) {
    place({{100, 100}, {101, 100}, {102, 100}});
    taker.keystrokes = {0x1F53, 0x1E78};  // S, then a key already there
    show_help();
    EXPECT_EQ(vga_frame_buffer()[100 * 320 + 100], 128);  // no generation ran
    EXPECT_EQ(total_sites, 0u);
}

}  // namespace
