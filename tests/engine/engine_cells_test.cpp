// SPDX-License-Identifier: MIT
// The neighbour walk of the straightforward step on the ring, and the rebuild
// of the live-cell list.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "tests/support/straight_neighbours.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/reference_life.h"

namespace {

// Checks two engine routines against independent answers: the neighbour walk against offsets from
// reference_neighbour and a few written by hand, and rebuild_alive against prepared fields.
// engine_neighbours collects the walk's callbacks in the order they come, so comparing two lists
// checks the order as well as the cells.
std::vector<int> engine_neighbours(int cell) {
    std::vector<int> found;
    straight_for_each_neighbour(static_cast<uint16_t>(cell), [&](uint16_t n) { found.push_back(n); });
    return found;
}

// Up-left, up, up-right, left, right, down-left, down, down-right.
std::vector<int> ring_neighbours(int cell) {
    // dy outside and dx inside give reading order, which the walk must match. For cell 0 the first
    // offset is -320 - 1 = -321, which the ring of 64000 turns into 63679.
    std::vector<int> expected;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0) expected.push_back(reference_neighbour(cell, dx, dy));
    return expected;
}

}  // namespace

TEST(StraightNeighbours, EveryCellHasItsEightRingNeighboursInOrder) {
    int wrong = 0;
    for (int cell = 0; cell < FIELD_CELLS; ++cell) {
        const std::vector<int> found = engine_neighbours(cell);
        if (found != ring_neighbours(cell)) {
            // Each mismatch counts, but only the first five are reported, or one broken rule could
            // print 64000 failures.
            if (++wrong <= 5) ADD_FAILURE() << "neighbours of " << cell << " are wrong";
        }
        // adjacent_find sees only equal values side by side, hence the sorted copy. A repeat is
        // caught here even if both lists share it.
        std::vector<int> sorted = found;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end() && ++wrong <= 5)
            ADD_FAILURE() << "neighbours of " << cell << " are not distinct";
    }
    EXPECT_EQ(wrong, 0);
}

TEST(StraightNeighbours, CellsOnTheSeam) {
    struct Case {
        int cell;
        std::vector<int> neighbours;
    };
    const Case cases[] = {
        {0, {63679, 63680, 63681, 63999, 1, 319, 320, 321}},
        {63999, {63678, 63679, 63680, 63998, 0, 318, 319, 320}},
        // Column 0 of row 1: up-left and left are the end of row 0.
        {320, {63999, 0, 1, 319, 321, 639, 640, 641}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(engine_neighbours(c.cell), c.neighbours);
    }
}

using EngineRebuild = EngineTest;

TEST_F(EngineRebuild, ListsEveryNonZeroCellInAscendingOrder) {
    std::vector<int> every_cell(FIELD_CELLS);
    std::iota(every_cell.begin(), every_cell.end(), 0);
    struct Case {
        const char* name;
        // Ascending, because they are compared with alive position by position.
        std::vector<int> offsets;
        uint8_t value;  // any non-zero byte counts as live
    };
    const Case cases[] = {
        {"empty field", {}, CELL_ALIVE},
        {"full field", every_cell, CELL_ALIVE},
        {"single cell at 0", {0}, CELL_ALIVE},
        {"single cell at 63999", {63999}, CELL_ALIVE},
        {"last pair", {63998, 63999}, CELL_ALIVE},
        {"cells with the edit cursor mark", {7, 8, 15, 16, 31999, 40000}, 0x8F},
        {"bytes with only a count", {1, 320, 63679}, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(cells.begin(), cells.begin() + FIELD_CELLS, CELL_DEAD);
        for (const int offset : c.offsets) cells[offset] = c.value;
        // A stale list that must be overwritten.
        live_cells = 1234;
        std::fill(alive.begin(), alive.begin() + FIELD_CELLS, uint16_t{7});
        // Values that differ from each other, so a counter that was reset or swapped shows below.
        births = 11;
        deaths = 22;
        total_sites = 33;
        birth_colour = 44;
        const std::vector<uint8_t> cells_before = cells;
        const std::vector<uint8_t> picture_before = picture;

        rebuild_alive();

        // Must hold before the list is compared: with too small a count, leftovers beyond it could
        // pass for entries.
        ASSERT_EQ(live_cells, c.offsets.size());
        EXPECT_TRUE(std::equal(c.offsets.begin(), c.offsets.end(), alive.begin()));
        EXPECT_EQ(cells, cells_before);
        EXPECT_EQ(picture, picture_before);
        EXPECT_EQ(births, 11);
        EXPECT_EQ(deaths, 22);
        EXPECT_EQ(total_sites, 33u);
        EXPECT_EQ(birth_colour, 44);
    }
}
