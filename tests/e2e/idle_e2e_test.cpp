// SPDX-License-Identifier: MIT
// What the program does on its own with a dull pattern, and when.
#include <gtest/gtest.h>

#include "screens/pc.h"
#include "tests/e2e/headless_run.h"
#include "tests/support/library_bytes.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

Cells live_of(const std::string& picture) {
    Cells cells;
    for (int i = 0; i < 64000 && i < static_cast<int>(picture.size()); ++i)
        if (picture[i] != 0) cells.push_back({i % 320, i / 320});
    return cells;
}

Cells sorted(Cells cells) {
    std::sort(cells.begin(), cells.end(), [](auto a, auto b) { return a.second * 320 + a.first < b.second * 320 + b.first; });
    return cells;
}

// The position the idle action draws first, after srand(seed).
std::pair<int, int> idle_position(unsigned seed) {
    pc_srand(seed);
    const int x = pc_rand() % 300 + 10;
    const int y = pc_rand() % 180 + 10;
    return {x, y};
}

struct ShapeCase {
    int ticks;
    Cells offsets;  // from the drawn position
};

class IdleShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(IdleShapes, TheTickCountChoosesTheShape) {
    // /I with a delay of 1: the empty field is dull at the first generation.
    const HeadlessRun run = run_headless("ticks " + std::to_string(GetParam().ticks) +
                                             "\nkey P\nkey x\ndump screen shape.bin\nkey Esc\n",
                                         {"--time", "4242"}, {"/i", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto [x, y] = idle_position(4242);
    Cells expected;
    for (auto [dx, dy] : GetParam().offsets) expected.push_back({x + dx, y + dy});
    EXPECT_EQ(live_of(run.file("shape.bin")), sorted(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, IdleShapes,
    ::testing::Values(ShapeCase{1000, {{0, 0}, {-1, 0}, {-2, 0}, {-2, -1}, {-1, -2}}},   // glider down and left
                      ShapeCase{1001, {{0, 0}, {1, 0}, {2, 0}, {2, -1}, {1, -2}}},
                      ShapeCase{1004, {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, -1}}}));  // the R-pentomino

TEST(IdleFiles, ImagesComeInIndexOrderCyclically) {
    // Three still blocks: every generation is dull with a delay of 1.
    const std::vector<HandImage> images = {{"a", stream_of_field(field_with({{10, 10}, {11, 10}, {10, 11}, {11, 11}}))},
                                           {"b", stream_of_field(field_with({{50, 50}, {51, 50}, {50, 51}, {51, 51}}))},
                                           {"c", stream_of_field(field_with({{90, 90}, {91, 90}, {90, 91}, {91, 91}}))}};
    HeadlessRun run = new_run_directory();
    write_library(run.directory, images);
    run_headless_in(run,
                    "dump screen a0.bin\nkey x\ndump screen a1.bin\nkey x\ndump screen a2.bin\nkey x\n"
                    "dump screen a3.bin\nkey x\ndump screen a4.bin\nkey Esc\n",
                    {}, {"/F", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const int expected_block[] = {10, 10, 50, 90, 10};  // start-up shows a, then a, b, c, a
    for (int i = 0; i <= 4; ++i) {
        const Cells cells = live_of(run.file("a" + std::to_string(i) + ".bin"));
        ASSERT_EQ(cells.size(), 4u) << i;
        EXPECT_EQ(cells.front().first, expected_block[i]) << "after " << i << " generations";
    }
}

struct FillCase {
    std::vector<std::string> arguments;
    int left, top, width, height;  // of the live area
};

class IdleFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(IdleFill, FillsTheMiddleSquare) {
    const HeadlessRun run = run_headless("key P\nkey x\ndump screen fill.bin\nkey Esc\n", {}, GetParam().arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const FillCase& c = GetParam();
    Cells expected;
    for (int y = c.top; y < c.top + c.height; ++y)
        for (int x = c.left; x < c.left + c.width; ++x) expected.push_back({x, y});
    EXPECT_EQ(live_of(run.file("fill.bin")), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IdleFill,
                         ::testing::Values(FillCase{{"/R", "1", "1"}, 85, 25, 150, 150},
                                           FillCase{{"/r", "1", "1", "151"}, 84, 24, 151, 151},
                                           // Taller than the field: cut at its top and bottom.
                                           FillCase{{"/R", "1", "1", "250"}, 35, 0, 250, 200}));

TEST(IdleNothing, WithoutAModeTheFieldIsLeftAlone) {
    const std::vector<HandImage> images = {{"a", stream_of_field(field_with({{10, 10}, {11, 10}, {10, 11}, {11, 11}}))}};
    HeadlessRun run = new_run_directory();
    write_library(run.directory, images);
    run_headless_in(run, "wait 20\nkey P\ndump screen still.bin\nkey Esc\n", {}, {"/x", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(live_of(run.file("still.bin")), (Cells{{10, 10}, {11, 10}, {10, 11}, {11, 11}}));
}

struct DullCase {
    Cells pattern;
    int last_quiet_generation;  // the idle action follows one generation later
};

class DullTiming : public ::testing::TestWithParam<DullCase> {};

TEST_P(DullTiming, TheRandomFillComesExactlyWhenDue) {
    const std::vector<HandImage> images = {{"p", stream_of_field(field_with(GetParam().pattern))}};
    for (int generations : {GetParam().last_quiet_generation, GetParam().last_quiet_generation + 1}) {
        HeadlessRun run = new_run_directory();
        write_library(run.directory, images);
        // wait N gives N + 1 passes, one generation each, before P.
        run_headless_in(run, "wait " + std::to_string(generations - 1) + "\nkey P\ndump screen s.bin\nkey Esc\n", {},
                        {"/R"});
        ASSERT_EQ(run.status, 0) << run.err;
        const size_t live = live_of(run.file("s.bin")).size();
        if (generations == GetParam().last_quiet_generation) EXPECT_LE(live, 4u) << generations;
        else EXPECT_GT(live, 1000u) << generations;
    }
}

// A still block is dull at its 499th generation, a blinker at its 500th.
INSTANTIATE_TEST_SUITE_P(Patterns, DullTiming,
                         ::testing::Values(DullCase{{{10, 10}, {11, 10}, {10, 11}, {11, 11}}, 498},
                                           DullCase{{{100, 100}, {101, 100}, {102, 100}}, 499}));

TEST(Benchmark, PrintsItsThreeLines) {
    const std::vector<HandImage> images = {{"p", stream_of_field(field_with({{100, 100}, {101, 100}, {102, 100}}))}};
    HeadlessRun run = new_run_directory();
    write_library(run.directory, images);
    run_headless_in(run, "", {"--clock", "1"}, {"/T", "1000", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A blinker: 3 cells in every generation. The virtual clock advances 1 ms
    // a reading, and the run reads it twice.
    EXPECT_EQ(run.out, "Generations:1000\tGenerations/Second:1000000\nTotal Sites:0003000\tSitings/Second:3000000\n"
                       "Clock ticks:00001\n");
}

TEST(Benchmark, CountsWrapAndEmptySlotsRunOnAnEmptyField) {
    HeadlessRun run = run_headless("", {"--clock", "0"}, {"/t", "70000", "7"});
    ASSERT_EQ(run.status, 0) << run.err;
    // No time passes on this clock: the rates show as 0.
    EXPECT_EQ(run.out, "Generations:4464\tGenerations/Second:0000\nTotal Sites:0000000\tSitings/Second:0000000\n"
                       "Clock ticks:00000\n");
}

}  // namespace
