// SPDX-License-Identifier: MIT
// The zoom window on the screen, driven by the main loop's keys.
#include <gtest/gtest.h>

#include "tests/e2e/headless_run.h"

namespace {

using Picture = std::string;

uint8_t at(const Picture& picture, int x, int y) { return static_cast<uint8_t>(picture[y * 320 + x]); }

// The outline of the square from (left, 0) to (right, right - left) in
// colour 21, the inside black but for marks.
void expect_frame(const Picture& picture, int left, int right) {
    ASSERT_EQ(picture.size(), 64000u);
    const int bottom = right - left;
    for (int i = 0; i <= bottom; ++i) {
        ASSERT_EQ(at(picture, left + i, 0), 21) << "top " << left + i;
        ASSERT_EQ(at(picture, left + i, bottom), 21) << "bottom " << left + i;
        ASSERT_EQ(at(picture, left, i), 21) << "left " << i;
        ASSERT_EQ(at(picture, right, i), 21) << "right " << i;
    }
    if (left > 0) {
        EXPECT_NE(at(picture, left - 1, 0), 21);
    }
    if (right < 319) {
        EXPECT_NE(at(picture, right + 1, 0), 21);
    }
    EXPECT_NE(at(picture, left, bottom + 1), 21);
}

// The screen pixels that are 15: on an empty field, the marks.
std::vector<std::pair<int, int>> marks(const Picture& picture) {
    std::vector<std::pair<int, int>> found;
    for (int i = 0; i < 64000; ++i)
        if (static_cast<uint8_t>(picture[i]) == 15) found.push_back({i % 320, i / 320});
    return found;
}

HeadlessRun zoom_run(const std::string& keys) {
    HeadlessRun run = run_headless(keys + "key Esc\n", {}, {});
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
}

TEST(ZoomE2e, OpeningShowsTheFrameAndTheMarks) {
    const HeadlessRun run = zoom_run("key Z\ndump screen open.bin\nkey x\ndump screen next.bin\n");
    const Picture open = run.file("open.bin");
    expect_frame(open, 0, 122);
    EXPECT_EQ(marks(open), (std::vector<std::pair<int, int>>{{160, 100}, {198, 100}, {160, 138}, {198, 138}}));
    // In concurrent mode the next pass copies the picture over the marks.
    EXPECT_TRUE(marks(run.file("next.bin")).empty());
}

TEST(ZoomE2e, MarksAreXoredOnAndOffWithConcurrentModeOff) {
    const HeadlessRun run = zoom_run("key Z\nkey C\nkey x\ndump screen frozen.bin\nkey c\ndump screen again.bin\n");
    EXPECT_EQ(marks(run.file("frozen.bin")).size(), 4u);  // they stay
    EXPECT_TRUE(marks(run.file("again.bin")).empty());    // the second XOR removes them
}

TEST(ZoomE2e, TheSeventeenthLeftMovesTheWindowRight) {
    std::string keys = "key Z\n";
    for (int i = 0; i < 16; ++i) keys += "key Left\n";
    keys += "dump screen sixteen.bin\nkey Left\ndump screen seventeen.bin\n";
    const HeadlessRun run = zoom_run(keys);
    expect_frame(run.file("sixteen.bin"), 0, 122);
    const Picture moved = run.file("seventeen.bin");
    expect_frame(moved, 197, 319);
    EXPECT_EQ(marks(moved).front(), (std::pair<int, int>{126, 100}));
}

struct StopCase {
    const char* key;
    std::pair<int, int> first_mark;  // the box's top left cell after many presses
};

class ZoomStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ZoomStops, TheBoxStopsAtTheEdge) {
    // With concurrent mode off the marks stay where the last move put them.
    std::string keys = "key Z\nkey C\nkey C\nkey C\n";
    for (int i = 0; i < 150; ++i) keys += std::string("key ") + GetParam().key + "\n";
    keys += "key x\ndump screen stop.bin\n";
    const HeadlessRun run = zoom_run(keys);
    const auto found = marks(run.file("stop.bin"));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), GetParam().first_mark) << GetParam().key;
}

INSTANTIATE_TEST_SUITE_P(Edges, ZoomStops,
                         ::testing::Values(StopCase{"Right", {278, 100}}, StopCase{"Up", {160, 0}},
                                           StopCase{"Left", {2, 100}}, StopCase{"Down", {160, 158}}));

TEST(ZoomE2e, PlusGrowsTheWindowOnEitherSide) {
    std::string keys = "key Z\nkey +\ndump screen left.bin\n";
    for (int i = 0; i < 17; ++i) keys += "key Left\n";
    keys += "key -\nkey +\ndump screen right.bin\nkey \\\nkey \\\ndump screen scaled.bin\n";
    const HeadlessRun run = zoom_run(keys);
    expect_frame(run.file("left.bin"), 0, 134);
    expect_frame(run.file("right.bin"), 185, 319);
    expect_frame(run.file("scaled.bin"), 185, 319);  // \ twice: 44 cells at scale 3 again
}

TEST(ZoomE2e, TheBoxMovesWhileTheWindowIsClosed) {
    std::string keys;
    for (int i = 0; i < 17; ++i) keys += "key Left\n";
    keys += "key Z\ndump screen open.bin\n";
    const HeadlessRun run = zoom_run(keys);
    const Picture open = run.file("open.bin");
    expect_frame(open, 197, 319);
    EXPECT_EQ(marks(open).front(), (std::pair<int, int>{126, 100}));
}

TEST(ZoomE2e, TextScreensKeepTheWindowFramedOnBlack) {
    // A soup, the window, the save screen and ESC: the framed window on
    // black, then the next refresh fills it and the picture around it.
    const HeadlessRun run = run_headless(
        "key P\nkey Z\nkey S\nkey Esc\ndump screen back.bin\nkey x\ndump screen refreshed.bin\nkey Esc\n",
        {"--time", "1000"}, {"/R", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture back = run.file("back.bin");
    expect_frame(back, 0, 122);
    int lit = 0;
    for (int i = 0; i < 64000; ++i) {
        const uint8_t p = static_cast<uint8_t>(back[i]);
        if (p != 0 && p != 21 && p != 15) ++lit;
    }
    EXPECT_EQ(lit, 0);
    const Picture refreshed = run.file("refreshed.bin");
    int cells_in_window = 0, around = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t p = at(refreshed, x, y);
            if (p == 0 || p == 21) continue;
            if (x < 123 && y < 123) ++cells_in_window;
            else ++around;
        }
    EXPECT_GT(cells_in_window, 100);
    EXPECT_GT(around, 1000);
}

}  // namespace
