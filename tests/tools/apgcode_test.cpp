// SPDX-License-Identifier: MIT
// Apgcodes read into patterns that behave as the objects they name: run on
// the ring, a still life stays, an oscillator returns after its period and
// not before, a spaceship returns to its shape moved on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/reference_life.h"
#include "tools/field_images.h"
#include "tools/pattern_formats.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

Cells live_cells(const Field& field) {
    Cells cells;
    for (int i = 0; i < REFERENCE_CELLS; ++i)
        if (field[static_cast<size_t>(i)] != 0) cells.emplace_back(i % REFERENCE_WIDTH, i / REFERENCE_WIDTH);
    return cells;
}

// The cells moved so that their box starts at 0 0, and how far that was.
Cells shape_of(const Cells& cells, std::pair<int, int>& corner) {
    corner = {REFERENCE_WIDTH, REFERENCE_CELLS};
    for (const auto& [x, y] : cells) corner = {std::min(corner.first, x), std::min(corner.second, y)};
    Cells shape;
    for (const auto& [x, y] : cells) shape.emplace_back(x - corner.first, y - corner.second);
    std::sort(shape.begin(), shape.end());
    return shape;
}

struct Census {
    const char* code;
    int period;   // 1 for a still life
    bool moves;   // a spaceship
    size_t cells;
};

TEST(Apgcodes, BehaveAsTheObjectsTheyName) {
    const Census objects[] = {
        {"xs4_33", 1, false, 4},           // block
        {"xs6_696", 1, false, 6},          // beehive
        {"xp2_7", 2, false, 3},            // blinker
        {"xp15_4r4z4r4", 15, false, 12},   // pentadecathlon
        {"xq4_153", 4, true, 5},           // glider
        {"xq4_6frc", 4, true, 12},         // lightweight spaceship
    };
    for (const Census& object : objects) {
        SCOPED_TRACE(object.code);
        Pattern pattern;
        std::string error;
        ASSERT_TRUE(parse_apgcode(object.code, "t", pattern, error)) << error;
        EXPECT_EQ(pattern.cells.size(), object.cells);
        EXPECT_EQ(pattern.name, object.code);
        Field field;
        ASSERT_TRUE(place_pattern(pattern, 150, 90, field, error)) << error;
        std::pair<int, int> start;
        const Cells first = shape_of(live_cells(field), start);
        std::vector<uint8_t> picture(REFERENCE_CELLS, 0);
        for (int generation = 1; generation <= object.period; ++generation) {
            reference_step(field, picture, 1);
            std::pair<int, int> corner;
            const Cells now = shape_of(live_cells(field), corner);
            if (generation < object.period) {
                EXPECT_NE(now, first) << "back after " << generation << " generations";
                continue;
            }
            EXPECT_EQ(now, first);
            EXPECT_EQ(corner != start, object.moves) << corner.first << "," << corner.second;
        }
    }
}

}  // namespace
