// SPDX-License-Identifier: MIT
// The window title: the program's generation count in full, its rate over
// the last second, the speed setting, and "paused".
#include <gtest/gtest.h>

#include "host/sdl/speed.h"
#include "host/sdl/window_title.h"

namespace {

TEST(WindowTitle, CountsWithThousandsSeparators) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {13797564, "13,797,564"}, {4294967295u, "4,294,967,295"}};
    for (const auto& [number, text] : cases) EXPECT_EQ(with_thousands(number), text);
}

TEST(WindowTitle, RunningAndPaused) {
    EXPECT_EQ(window_title(1234567, 330000, false, SPEED_MAX),
              "Ostrel Life - generation 1,234,567 - 330,000 gen/s - max speed");
    EXPECT_EQ(window_title(52, 70, true, SPEED_DEFAULT), "Ostrel Life - generation 52 - paused - 70 passes/s");
}

TEST(WindowTitle, RateOverTheLastSecond) {
    constexpr uint64_t HALF = 500000000;
    GenerationRate rate;
    EXPECT_EQ(rate.add(0, 1), 0u);
    EXPECT_EQ(rate.add(HALF, 51), 100u);      // only half a second so far
    EXPECT_EQ(rate.add(2 * HALF, 251), 250u);  // 250 in the last second
    EXPECT_EQ(rate.add(3 * HALF, 251), 200u);  // paused for the last half
    EXPECT_EQ(rate.add(4 * HALF, 251), 0u);
    // Restoring an image counts from 1 again: no wrapped-around rate.
    EXPECT_EQ(rate.add(5 * HALF, 11), 0u);
    EXPECT_EQ(rate.add(6 * HALF, 41), 60u);
    EXPECT_EQ(rate.add(7 * HALF, 71), 60u);
}

}  // namespace
