// SPDX-License-Identifier: MIT
// The main loop driven by keys: single steps against the reference step,
// the default colours and the Life gradient.
#include <gtest/gtest.h>

#include "host/machine/default_palette.h"
#include "screens/pc.h"
#include "tests/e2e/headless_run.h"
#include "tests/support/png_reader.h"
#include "tests/support/reference_life.h"

namespace {

// /R with a delay of 1: the empty start field is dull at once, and the idle
// action fills the 150 x 150 middle square at random, one cell in 4.
const std::vector<std::string> RANDOM_FILL = {"/R", "1"};
const std::vector<std::string> FIXED_TIME = {"--time", "1000"};

std::vector<uint8_t> expected_fill(unsigned seed) {
    pc_srand(seed);
    pc_rand();  // the idle action's two positions come first
    pc_rand();
    std::vector<uint8_t> cells(REFERENCE_CELLS, 0);
    for (int i = 0; i < 150; ++i)
        for (int j = 0; j < 150; ++j)
            if (pc_rand() % 4 == 0) cells[(25 + j) * 320 + 85 + i] = 0x80;
    return cells;
}

std::vector<uint8_t> live_cells_of(const std::string& picture) {
    std::vector<uint8_t> cells(REFERENCE_CELLS, 0);
    for (int i = 0; i < REFERENCE_CELLS && i < static_cast<int>(picture.size()); ++i)
        cells[i] = picture[i] != 0 ? 0x80 : 0;
    return cells;
}

TEST(MainLoopE2e, EachNWhilePausedIsExactlyOneGeneration) {
    const HeadlessRun run = run_headless(
        "key P\nkey x\ndump screen step0.bin\n"
        "key N\nkey x\ndump screen step1.bin\n"
        "key n\nkey x\nkey x\ndump screen step2.bin\n"
        "key N\nkey x\ndump screen step3.bin\n"
        "key Esc\n",
        FIXED_TIME, RANDOM_FILL);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> cells = expected_fill(1000);
    std::vector<uint8_t> picture(REFERENCE_CELLS, 0);
    for (int step = 0; step <= 3; ++step) {
        const std::string dump = run.file("step" + std::to_string(step) + ".bin");
        ASSERT_EQ(dump.size(), 64000u);
        EXPECT_TRUE(live_cells_of(dump) == cells) << "after " << step << " steps";
        reference_step(cells, picture, 1);
    }
}

TEST(MainLoopE2e, DefaultColoursThenTheLifeGradient) {
    const HeadlessRun run = run_headless(
        "key P\nkey x\ndump screen field.bin\ndump png life.png\n"
        "key D\nkey x\ndump png default.png\n"
        "key L\nkey x\ndump png again.png\nkey Esc\n",
        FIXED_TIME, RANDOM_FILL);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string field = run.file("field.bin");
    ASSERT_EQ(field.size(), 64000u);
    const size_t live = field.find(static_cast<char>(128));  // a cell of the fill
    ASSERT_NE(live, std::string::npos);
    const size_t dead = field.find(static_cast<char>(0));
    RgbImage life, standard, again;
    ASSERT_TRUE(read_png(run.path("life.png"), life));
    ASSERT_TRUE(read_png(run.path("default.png"), standard));
    ASSERT_TRUE(read_png(run.path("again.png"), again));
    ASSERT_EQ(standard.width, 320);
    ASSERT_EQ(standard.height, 200);
    const auto widened = [](uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
    const int x = static_cast<int>(live % 320), y = static_cast<int>(live / 320);
    // Entry 128 of the gradient is (52, 50, 58); of the BIOS palette (14, 14, 28).
    const uint8_t gradient[3] = {widened(52), widened(50), widened(58)};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(life.pixel(x, y)[c], gradient[c]);
        EXPECT_EQ(standard.pixel(x, y)[c], widened(VGA_DEFAULT_PALETTE[128][c]));
        EXPECT_EQ(standard.pixel(static_cast<int>(dead % 320), static_cast<int>(dead / 320))[c], 0);
    }
    EXPECT_EQ(again.rgb, life.rgb);
}

}  // namespace
