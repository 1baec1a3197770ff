// SPDX-License-Identifier: MIT
// The help page's look, the hidden lines and the status screen behind it.
#include <gtest/gtest.h>

#include <cstring>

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
