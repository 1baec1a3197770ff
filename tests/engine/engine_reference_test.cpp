// SPDX-License-Identifier: MIT
// The reference step itself, on patterns whose next generation is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/reference_life.h"

namespace {

// Compares reference_neighbour and reference_step with answers worked out by hand. field_of turns
// a list of live cells into a field of 0x80 and 0 bytes, the step changes field and picture in
// place, and live_of turns the field back into a list; the counts and the pixels are checked
// beside it.
std::vector<uint8_t> field_of(const std::vector<int>& live) {
    std::vector<uint8_t> cells(REFERENCE_CELLS, 0);
    for (const int cell : live) cells[cell] = 0x80;
    return cells;
}

std::vector<int> live_of(const std::vector<uint8_t>& cells) {
    std::vector<int> live;
    for (int cell = 0; cell < REFERENCE_CELLS; ++cell) {
        if (cells[cell] == 0x80) live.push_back(cell);
        else EXPECT_EQ(cells[cell], 0) << "cell " << cell;
    }
    return live;
}

}  // namespace

TEST(ReferenceLife, NeighboursWrapAroundTheRing) {
    struct Case {
        int cell, dx, dy, neighbour;
    };
    // Offsets wrap modulo 64000: 63999 + 1 + 320 = 64320 gives 320, and 160 - 320 = -160 gives
    // 63840.
    const Case cases[] = {
        {0, -1, -1, 63679}, {0, -1, 0, 63999}, {63999, 1, 0, 0},  {63999, 1, 1, 320},
        {320, -1, 0, 319},  {320, -1, -1, 63999}, {160, 0, -1, 63840}, {32160, 1, 1, 32481},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reference_neighbour(c.cell, c.dx, c.dy), c.neighbour) << c.cell << " " << c.dx << " " << c.dy;
}

TEST(ReferenceLife, KnownPatternsStepToTheirSuccessors) {
    struct Case {
        const char* name;
        std::vector<int> before, after;  // ascending
        int births, deaths;
    };
    const Case cases[] = {
        {"empty", {}, {}, 0, 0},
        {"single cell", {32160}, {}, 0, 1},
        {"block", {32160, 32161, 32480, 32481}, {32160, 32161, 32480, 32481}, 0, 0},
        {"blinker", {32159, 32160, 32161}, {31840, 32160, 32480}, 2, 2},
        {"blinker across the end of row 0", {319, 320, 321}, {0, 320, 640}, 2, 2},
        // Three in an L: the corner's diagonal is born, the three survive.
        {"block from three", {32160, 32161, 32480}, {32160, 32161, 32480, 32481}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> cells = field_of(c.before);
        // 99 is neither the birth colour 7 nor the 0 of a death, so a pixel the step left alone
        // can be told from one it wrote.
        std::vector<uint8_t> picture(REFERENCE_CELLS, 99);
        const ReferenceCounts counts = reference_step(cells, picture, 7);
        EXPECT_EQ(live_of(cells), c.after);
        EXPECT_EQ(counts.births, c.births);
        EXPECT_EQ(counts.deaths, c.deaths);
        EXPECT_EQ(counts.live_cells, c.after.size());
        for (int cell = 0; cell < REFERENCE_CELLS; ++cell) {
            const bool was = std::binary_search(c.before.begin(), c.before.end(), cell);
            const bool is = std::binary_search(c.after.begin(), c.after.end(), cell);
            // For the blinker, 31840 and 32480 turn 7, 32159 and 32161 turn 0, and 32160, which
            // survives, keeps 99.
            const uint8_t expected = (is && !was) ? 7 : (was && !is) ? 0 : 99;
            if (picture[cell] != expected) {
                ADD_FAILURE() << "pixel " << cell << " is " << int{picture[cell]};
                break;
            }
        }
    }
}

TEST(ReferenceLife, FullFieldDies) {
    // On the ring even a corner has eight live neighbours, so no cell survives; with real edges
    // the four corners would have three and live on.
    std::vector<uint8_t> cells(REFERENCE_CELLS, 0x80);
    std::vector<uint8_t> picture(REFERENCE_CELLS, 5);
    const ReferenceCounts counts = reference_step(cells, picture, 9);
    EXPECT_EQ(counts.deaths, 64000);
    EXPECT_EQ(counts.births, 0);
    EXPECT_EQ(counts.live_cells, 0);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 0), REFERENCE_CELLS);
    EXPECT_EQ(std::count(picture.begin(), picture.end(), 0), REFERENCE_CELLS);
}
