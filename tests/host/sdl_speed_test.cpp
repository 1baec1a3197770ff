// SPDX-License-Identifier: MIT
// The window host's speed cap: its steps and the pacing of key tests.
#include <gtest/gtest.h>

#include "host/sdl/sdl_options.h"
#include "host/sdl/speed.h"

namespace {

// Checks the speed steps, their text forms, the pacing of passes and the split between host
// options and program words. A speed is a number of passes per second, with SPEED_MAX for no
// limit, and the step functions map one speed to the next. PassPacer takes the time from its
// caller: wait_ns asks how long to wait and passed records that a pass took place, so the tests
// use made-up nanosecond times and never sleep.
TEST(WindowSpeed, StepsGoUpToNoLimitAndBack) {
    uint32_t speed = SPEED_DEFAULT;
    std::vector<uint32_t> faster;
    while (speed != SPEED_MAX) faster.push_back(speed = faster_speed(speed));
    ASSERT_GE(faster.size(), 3u);
    // The last entry is SPEED_MAX and is left out: it stands for no limit, so its number is not
    // compared with the steps.
    for (size_t i = 1; i + 1 < faster.size(); ++i) EXPECT_GT(faster[i], faster[i - 1]);
    EXPECT_EQ(faster_speed(SPEED_MAX), SPEED_MAX);
    // Ctrl+F11 from no limit comes back through the same steps.
    speed = SPEED_MAX;
    // The decrement in the condition skips the last entry, SPEED_MAX itself. With three entries
    // the body sees index 1, then 0.
    for (size_t i = faster.size() - 1; i-- > 0;) EXPECT_EQ(speed = slower_speed(speed), faster[i]);
    while (speed > 1) speed = slower_speed(speed);
    EXPECT_EQ(slower_speed(1), 1u);
    // A speed between two steps, as --speed can give, goes up to the same step as the one below
    // it.
    EXPECT_EQ(faster_speed(71), faster_speed(70));
}

TEST(WindowSpeed, LabelsAndParsing) {
    EXPECT_EQ(speed_label(70), "70 passes/s");
    EXPECT_EQ(speed_label(SPEED_MAX), "max speed");
    uint32_t speed = 0;
    EXPECT_TRUE(parse_speed("max", speed));
    EXPECT_EQ(speed, SPEED_MAX);
    EXPECT_TRUE(parse_speed("1000", speed));
    EXPECT_EQ(speed, 1000u);
    // The last string is larger than 32 bits can hold and must be refused, not wrapped to a small
    // speed.
    for (const char* bad : {"", "0", "-5", "fast", "10x", "99999999999"}) EXPECT_FALSE(parse_speed(bad, speed)) << bad;
}

TEST(WindowSpeed, PacerKeepsTheCadenceWithoutDebt) {
    PassPacer pacer;
    pacer.passes_per_second = 100;  // 10 ms a pass
    const uint64_t ms = 1000000;
    EXPECT_EQ(pacer.wait_ns(5 * ms), 0u);
    pacer.passed(5 * ms);
    // The pass at 5 ms puts the next slot at 15 ms, 9 ms away from 6 ms.
    EXPECT_EQ(pacer.wait_ns(6 * ms), 9 * ms);
    // Woken a little late: the next slot keeps the cadence.
    pacer.passed(16 * ms);
    // The slot was at 15 ms and the pass came at 16 ms. The next slot is 25 ms, not 26, so 9 ms
    // remain.
    EXPECT_EQ(pacer.wait_ns(16 * ms), 9 * ms);
    // A pass that took far longer than a period does not earn a burst.
    pacer.passed(200 * ms);
    // The cadence starts afresh at 200 ms, so the next slot is 210 ms. Counting on from 25 ms
    // would leave many slots overdue and let passes run without a wait.
    EXPECT_EQ(pacer.wait_ns(201 * ms), 9 * ms);
}

TEST(WindowSpeed, NoCapNeverWaits) {
    PassPacer pacer;
    pacer.passes_per_second = SPEED_MAX;
    for (uint64_t t = 0; t < 10; ++t) {
        EXPECT_EQ(pacer.wait_ns(t), 0u);
        pacer.passed(t);
    }
}

TEST(WindowOptions, HostOptionsThenTheProgramsOwn) {
    std::vector<std::string> words{"ostrl115", "--scale", "2", "--speed", "max", "--no-mouse", "--fullscreen",
                                   "/R",       "10",      "3"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    WindowOptions options;
    std::vector<std::string> program;
    std::string error;
    ASSERT_TRUE(parse_window_options(static_cast<int>(argv.size()), argv.data(), options, program, error)) << error;
    EXPECT_EQ(options.scale, 2);
    EXPECT_EQ(options.speed, SPEED_MAX);
    EXPECT_FALSE(options.mouse);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_EQ(program, (std::vector<std::string>{"/R", "10", "3"}));
    for (std::vector<std::string> bad : {std::vector<std::string>{"ostrl115", "--scale", "0"},
                                         std::vector<std::string>{"ostrl115", "--speed"},
                                         std::vector<std::string>{"ostrl115", "--colour", "red"}}) {
        // The old pointers belong to other words and must go before the new ones are added.
        argv.clear();
        for (std::string& word : bad) argv.push_back(word.data());
        EXPECT_FALSE(parse_window_options(static_cast<int>(argv.size()), argv.data(), options, program, error));
    }
}

}  // namespace
