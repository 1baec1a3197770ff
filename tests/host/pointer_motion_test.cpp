// SPDX-License-Identifier: MIT
// Pointer motion into mickeys at every size the picture is shown: one-pixel
// steps, each far less than a mickey at the larger sizes, still move the
// cursor because the fractions carry from one motion to the next, both ways.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/machine/machine.h"
#include "host/machine/pointer_motion.h"

namespace {

struct ShownSize {
    const char* name;
    double width;
    double height;
};

// The case in words, for the test's name and messages.
void PrintTo(const ShownSize& c, std::ostream* os) { *os << c.name; }

class PointerMotionSizes : public testing::TestWithParam<ShownSize> {
protected:
    void SetUp() override {
        machine.mouse_mickeys_x = 0;
        machine.mouse_mickeys_y = 0;
    }
};

// The counter holds the whole mickeys of the exact motion: none lost but
// the fraction still carried (the sums of fractions may round a hair low,
// which may cost the one mickey those would have made whole).
void expect_whole_mickeys_of(int32_t counter, double exact) {
    EXPECT_LE(std::abs(counter), std::abs(exact) + 1e-9) << exact;
    EXPECT_GE(std::abs(counter), std::abs(exact) - 1) << exact;
}

// steps motions of (dx, dy) each.
void move(PointerMotion& motion, const ShownSize& size, int steps, double dx, double dy) {
    for (int i = 0; i < steps; ++i) motion.add(dx, dy, size.width, size.height);
}

TEST_P(PointerMotionSizes, OnePixelStepsAddUpToThePicturesPixels) {
    const ShownSize size = GetParam();
    PointerMotion motion;
    // Across the whole picture as shown, one pixel at a time: its 320 x 200 pixels.
    move(motion, size, static_cast<int>(size.width), 1, 0);
    move(motion, size, static_cast<int>(size.height), 0, 1);
    expect_whole_mickeys_of(machine.mouse_mickeys_x, SCREEN_WIDTH);
    expect_whole_mickeys_of(machine.mouse_mickeys_y, SCREEN_HEIGHT);
}

TEST_P(PointerMotionSizes, FractionsCarryBetweenCalls) {
    const ShownSize size = GetParam();
    PointerMotion motion;
    // Ninety one-pixel moves: as many mickeys as ninety screen pixels are
    // picture pixels, less than one lost, at any size.
    move(motion, size, 90, 1, 1);
    const double exact_x = 90 * SCREEN_WIDTH / size.width;
    const double exact_y = 90 * SCREEN_HEIGHT / size.height;
    expect_whole_mickeys_of(machine.mouse_mickeys_x, exact_x);
    expect_whole_mickeys_of(machine.mouse_mickeys_y, exact_y);
    EXPECT_NEAR(motion.rest_x, exact_x - machine.mouse_mickeys_x, 1e-9);
    EXPECT_NEAR(motion.rest_y, exact_y - machine.mouse_mickeys_y, 1e-9);
}

TEST_P(PointerMotionSizes, NegativeMotionCarriesToo) {
    const ShownSize size = GetParam();
    PointerMotion motion;
    move(motion, size, static_cast<int>(size.width), -1, 0);
    move(motion, size, static_cast<int>(size.height), 0, -1);
    expect_whole_mickeys_of(machine.mouse_mickeys_x, -SCREEN_WIDTH);
    expect_whole_mickeys_of(machine.mouse_mickeys_y, -SCREEN_HEIGHT);
    EXPECT_LE(machine.mouse_mickeys_x, 0);
    EXPECT_LE(machine.mouse_mickeys_y, 0);
    // There and back again: where it started, give or take the carried fraction.
    move(motion, size, static_cast<int>(size.width), 1, 0);
    move(motion, size, static_cast<int>(size.height), 0, 1);
    EXPECT_LE(std::abs(machine.mouse_mickeys_x), 1);
    EXPECT_LE(std::abs(machine.mouse_mickeys_y), 1);
}

// The window's sizes (--scale 2 to 16, 4:3) and pages' canvases.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PointerMotionSizes,
    testing::Values(ShownSize{"Picture320x200", 320, 200}, ShownSize{"Scale2", 640, 480},
                    ShownSize{"Scale3", 960, 720}, ShownSize{"Scale4", 1280, 960}, ShownSize{"Scale5", 1600, 1200},
                    ShownSize{"Scale7", 2240, 1680}, ShownSize{"Scale16", 5120, 3840},
                    ShownSize{"Page1000x750", 1000, 750}, ShownSize{"Page777x583", 777, 583}),
    [](const testing::TestParamInfo<ShownSize>& case_info) { return std::string(case_info.param.name); });

TEST(PointerMotion, AtScaleThreeNinetyOnePixelMovesAreThirtyMickeys) {
    machine.mouse_mickeys_x = 0;
    PointerMotion motion;
    for (int i = 0; i < 90; ++i) motion.add(1, 0, 960, 720);
    EXPECT_EQ(machine.mouse_mickeys_x, 30);
}

}  // namespace
