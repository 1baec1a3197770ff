// SPDX-License-Identifier: MIT
// One generation by the sparse and the dense method, against each other and
// against the reference step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "tests/support/reference_life.h"

namespace {

// Runs single generations of the engine on a 320 by 200 field held as one ring of 64000 offsets,
// and checks the cells, picture, live list and counters that the tests share through the fixture.
// Random soups are compared with the reference step, while small patterns are compared with
// outcomes worked out by hand. Where two steps must start alike, capture saves the state, the
// first step runs, and restore puts the state back before the second. The steps leave birth_colour
// alone, so a test that follows colours over several generations advances it itself, after its
// checks.
std::vector<int> sorted(std::vector<int> offsets) {
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

// A w by h rectangle with its top-left corner at (x0, y0), in which about one cell in one_in is
// alive. It may reach past the field: x0 300 with w 40 runs to column 339, which continues on the
// ring.
struct Soup {
    const char* name;
    int x0, y0, w, h, one_in;
    uint32_t seed;
};

// Both methods run on all of these, whatever the count. The expected starting counts go from about
// 225 live cells (30 * 30 / 4) to about 32000 (64000 / 2).
const Soup SOUPS[] = {
    {"small soup", 145, 85, 30, 30, 4, 1},
    {"soup across both seams", 300, 190, 40, 25, 4, 2},
    {"crowded soup", 85, 25, 150, 150, 4, 3},
    {"thin whole field", 0, 0, 320, 200, 64, 4},
    {"half-full whole field", 0, 0, 320, 200, 2, 5},
};

}  // namespace

using EngineStep = EngineTest;

TEST_F(EngineStep, BothMethodsAgreeWithEachOtherAndTheReference) {
    for (const Soup& soup : SOUPS) {
        SCOPED_TRACE(soup.name);
        set_live(random_square(soup.x0, soup.y0, soup.w, soup.h, soup.one_in, soup.seed));
        // This is 4096 below 2^32, so the counter wraps once the live cells counted over the
        // generations add up to 4096.
        total_sites = 0xFFFFF000u;  // wraps during the run
        birth_colour = 250;         // wraps too, past 0
        for (int generation = 0; generation < 24; ++generation) {
            SCOPED_TRACE(generation);
            const EngineSnapshot before = capture();

            sparse_step();
            const EngineSnapshot by_sparse = capture();
            // Without this the dense step would compute the following generation instead of the
            // same one.
            restore(before);
            dense_step();
            const EngineSnapshot by_dense = capture();

            expect_same_generation(by_sparse, by_dense);
            // Order is asked of the dense list alone; the sparse list may come in another order.
            EXPECT_TRUE(std::is_sorted(by_dense.alive.begin(), by_dense.alive.end()))
                << "A_ALIVE not ascending after a dense step";
            expect_invariants();
            // The state in place is the dense result. The sparse result is tied to the reference
            // through the comparison above.
            expect_matches_reference(before);
            // Later generations would start from a wrong field and repeat the failure, so the
            // whole test ends here, remaining soups included.
            if (HasFailure()) return;
            birth_colour = next_colour(birth_colour);
        }
    }
}

TEST_F(EngineStep, NextGenerationFollowsTheReferenceAcrossTheThreshold) {
    // A crowded soup that thins out below 1000 live cells during the run.
    set_live(random_square(128, 68, 64, 64, 2, 6));
    int sparse_generations = 0;
    int dense_generations = 0;
    for (int generation = 0; generation < 120; ++generation) {
        SCOPED_TRACE(generation);
        const EngineSnapshot before = capture();
        // Counted before the step because the choice depends on the live cells going in: 999
        // counts as sparse, 1000 as dense.
        ++(live_cells < 1000 ? sparse_generations : dense_generations);
        next_generation();
        expect_invariants();
        expect_matches_reference(before);
        if (HasFailure()) return;
        birth_colour = next_colour(birth_colour);
    }
    // Both counts must be above zero, or the run stayed on one side of the threshold and tested a
    // single method.
    EXPECT_GT(sparse_generations, 0);
    EXPECT_GT(dense_generations, 0);
}

TEST_F(EngineStep, EmptyFieldStaysEmpty) {
    for (const StepMethod& method : STEP_METHODS) {
        SCOPED_TRACE(method.name);
        set_live({});
        // Non-zero leftovers show that the step writes both counters even when nothing happens;
        // total_sites must instead keep its value, as it grows by 0.
        births = deaths = 5;
        total_sites = 77;
        exist_count = 0xBEEF;
        const EngineSnapshot before = capture();
        method.step();
        EXPECT_EQ(births, 0);
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(live_cells, 0);
        EXPECT_EQ(total_sites, 77u);
        EXPECT_EQ(exist_count, 0xBEEF) << "the step keeps no touched list";
        EXPECT_EQ(picture, before.picture);
        EXPECT_EQ(cells, before.cells);
    }
}

TEST_F(EngineStep, SingleCellDiesAndItsNeighboursAreReset) {
    // One cell of every seam case, the interior, and the last pair.
    const int singles[] = {0, 1, 160, 318, 319, 320, 321, 32160, 63678, 63679, 63680, 63681, 63998, 63999};
    for (const StepMethod& method : STEP_METHODS) {
        for (const int cell : singles) {
            SCOPED_TRACE(testing::Message() << method.name << " step, cell " << cell);
            set_live({cell});
            exist_count = 0xBEEF;
            // A marker in all entries makes a stray write visible: the count of markers after the
            // step must still be the full table size.
            std::fill(exist.begin(), exist.end(), uint16_t{0xBEEF});
            std::vector<uint8_t> expected_picture = picture;
            expected_picture[cell] = 0;

            method.step();

            EXPECT_EQ(deaths, 1);
            EXPECT_EQ(births, 0);
            EXPECT_EQ(live_cells, 0);
            EXPECT_EQ(picture, expected_picture);
            EXPECT_EQ(nonzero_cells(), std::vector<int>{}) << "a neighbour's byte kept a count";
            EXPECT_EQ(exist_count, 0xBEEF) << "the step keeps no touched list";
            EXPECT_EQ(std::count(exist.begin(), exist.end(), uint16_t{0xBEEF}), TEST_EXIST_ENTRIES);
        }
    }
}

TEST_F(EngineStep, BlinkerOscillates) {
    // The two phases turn into each other, so one case describes all generations of its blinker.
    struct Case {
        const char* name;
        std::vector<int> phase_a, phase_b;  // the centre cell is in both
    };
    const Case cases[] = {
        {"horizontal in the middle", {32159, 32160, 32161}, {31840, 32160, 32480}},
        // Births land in pairs whose even cell is 0 (column 159) ...
        {"vertical at an even column", {31840, 32160, 32480}, {32159, 32160, 32161}},
        // ... and in pairs whose odd cell is 0 (column 162).
        {"vertical at an odd column", {31841, 32161, 32481}, {32160, 32161, 32162}},
        {"vertical across the top and bottom rows", {63520, 63840, 160}, {63839, 63840, 63841}},
        {"horizontal across the end of row 0", {319, 320, 321}, {0, 320, 640}},
        {"horizontal around offset 0", {63999, 0, 1}, {63680, 0, 320}},
        {"vertical around offset 63999", {63679, 63999, 319}, {63998, 63999, 0}},
    };
    for (const StepMethod& method : STEP_METHODS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << method.name << " step, " << c.name);
            set_live(c.phase_a);
            const std::vector<int>* from = &c.phase_a;
            const std::vector<int>* to = &c.phase_b;
            for (int generation = 0; generation < 4; ++generation) {
                std::vector<uint8_t> expected_picture = picture;
                // The two ends of the old phase go to 0 and the two ends of the new one take
                // birth_colour. The centre survives and must keep the colour it already had, so
                // neither loop touches it.
                for (const int cell : *from)
                    if (std::find(to->begin(), to->end(), cell) == to->end()) expected_picture[cell] = 0;
                for (const int cell : *to)
                    if (std::find(from->begin(), from->end(), cell) == from->end())
                        expected_picture[cell] = birth_colour;

                method.step();

                EXPECT_EQ(births, 2);
                EXPECT_EQ(deaths, 2);
                EXPECT_EQ(live_cells, 3);
                // The phases are written in pattern order, such as 63999, 0, 1, and need sorting
                // before they can be compared.
                EXPECT_EQ(alive_set(), sorted(*to));
                EXPECT_EQ(picture, expected_picture);
                expect_invariants();
                std::swap(from, to);
                birth_colour = next_colour(birth_colour);
            }
        }
    }
}

// Each block cell has three live neighbours and survives, while no cell outside has more than two,
// so nothing is born.
TEST_F(EngineStep, BlockStaysUnchanged) {
    // Top-left corners; the block is corner, +1, +320 and +321 on the ring.
    const int corners[] = {32160, 318, 319, 63679, 63680, 63999};
    for (const StepMethod& method : STEP_METHODS) {
        for (const int corner : corners) {
            SCOPED_TRACE(testing::Message() << method.name << " step, corner " << corner);
            // The remainder carries a block over the end of the ring: corner 63999 gives 63999, 0,
            // 319 and 320.
            const std::vector<int> block = sorted({corner, (corner + 1) % FIELD_CELLS, (corner + 320) % FIELD_CELLS,
                                                   (corner + 321) % FIELD_CELLS});
            set_live(block);
            const EngineSnapshot before = capture();
            method.step();
            EXPECT_EQ(births, 0);
            EXPECT_EQ(deaths, 0);
            EXPECT_EQ(live_cells, 4);
            EXPECT_EQ(alive_set(), block);
            EXPECT_EQ(cells, before.cells);
            EXPECT_EQ(picture, before.picture);
        }
    }
}

TEST_F(EngineStep, GliderCrossesTheEdgesOfTheRing) {
    // A glider heading (sx, sy) moves one column and one row every four
    // generations. Crossing the right edge moves it one row further down
    // (ring_cell carries the column into the row), crossing the bottom brings
    // it back at the top.
    struct Case {
        const char* name;
        int x, y, sx, sy;
    };
    const Case cases[] = {
        {"leaves at the bottom", 100, 195, 1, 1},
        {"leaves at the right", 314, 100, 1, 1},
        {"leaves at the bottom-right corner", 315, 195, 1, 1},
        {"leaves at the top", 100, 2, -1, -1},
        {"leaves at the left", 2, 100, -1, -1},
        {"leaves at the top-right", 315, 2, 1, -1},
    };
    // Pairs of column and row offsets from the anchor; sx and sy multiply them, so -1 mirrors the
    // glider and with it the direction it travels.
    const int shape[5][2] = {{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};  // heading down-right
    const int moves = 10;
    for (const StepMethod& method : STEP_METHODS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << method.name << " step, " << c.name);
            auto glider_at = [&](int x, int y) {
                std::vector<int> offsets;
                for (const auto& cell : shape) offsets.push_back(ring_cell(x + c.sx * cell[0], y + c.sy * cell[1]));
                return sorted(offsets);
            };
            set_live(glider_at(c.x, c.y));
            for (int generation = 0; generation < 4 * moves; ++generation) {
                method.step();
                // A glider has five cells in all its phases, so another count means it broke at an
                // edge. ASSERT ends the test there and names the generation.
                ASSERT_EQ(live_cells, 5) << "generation " << generation;
            }
            // Ten moves take 40 generations. From (314, 100) the anchor reaches (324, 110), which
            // is offset 35524, or column 4 of row 111.
            EXPECT_EQ(alive_set(), glider_at(c.x + c.sx * moves, c.y + c.sy * moves));
            expect_invariants();
        }
    }
}

TEST_F(EngineStep, FullFieldDiesCompletely) {
    for (const StepMethod& method : STEP_METHODS) {
        SCOPED_TRACE(method.name);
        // The bytes are set directly, so rebuild_alive has to follow to bring the live list and
        // live_cells into line before the step.
        std::fill(cells.begin(), cells.begin() + FIELD_CELLS, CELL_ALIVE);
        rebuild_alive();
        total_sites = 1000;
        method.step();
        EXPECT_EQ(deaths, 64000);
        EXPECT_EQ(births, 0);
        EXPECT_EQ(live_cells, 0);
        // The cells alive before the step are added, although all of them die of crowding with
        // eight neighbours: 1000 + 64000.
        EXPECT_EQ(total_sites, 65000u);
        EXPECT_EQ(std::count(picture.begin(), picture.end(), 0), FIELD_CELLS);
        EXPECT_EQ(nonzero_cells(), std::vector<int>{});
    }
}

TEST_F(EngineStep, ThresholdBetweenTheMethodsIs1000LiveCells) {
    struct Case {
        int live;
        bool sparse;
    };
    // The last case is 1049, the count that 64000 / 61 gives; its highest offset, 1048 * 61 =
    // 63928, still lies inside the field.
    const Case cases[] = {{1, true}, {998, true}, {999, true}, {1000, false}, {1001, false}, {64000 / 61, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live);
        // Cells 61 apart: no two share a neighbour.
        std::vector<int> live;
        for (int i = 0; i < c.live; ++i) live.push_back(i * 61);
        set_live(live);
        const EngineSnapshot before = capture();
        // Both methods give the same results; the straightforward step
        // shows which one the count picks (straight_step_test.cpp).
        next_generation();
        expect_matches_reference(before);
        restore(before);
        (c.sparse ? sparse_step : dense_step)();
        const EngineSnapshot by_method = capture();
        // next_generation runs again from the same start, now to be compared with the method
        // called directly.
        restore(before);
        next_generation();
        expect_same_generation(capture(), by_method);
        if (!c.sparse) {
            EXPECT_TRUE(std::is_sorted(alive.begin(), alive.begin() + live_cells));
        }
    }
}

TEST_F(EngineStep, TotalSitesAddsTheLiveCellsOnceAndWraps) {
    struct Case {
        uint32_t start;
        int live;  // cells 61 apart, as above
    };
    // The counts 999 and 1000 take the sum through both methods. 0x7FFFFFFF + 3 passes the signed
    // limit without wrapping, so the result must stay unsigned.
    const Case cases[] = {{0xFFFFFFFFu, 5}, {0xFFFFFFF0u, 999}, {0xFFFFFF00u, 1000}, {0u, 1000}, {0x7FFFFFFFu, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.live);
        std::vector<int> live;
        for (int i = 0; i < c.live; ++i) live.push_back(i * 61);
        set_live(live);
        total_sites = c.start;
        next_generation();
        // Adding in 64 bits keeps the carry, and the remainder then drops it: 0xFFFFFFFF + 5 must
        // give 4, and 0xFFFFFFF0 + 999 must give 983.
        EXPECT_EQ(total_sites, (uint64_t{c.start} + static_cast<uint64_t>(c.live)) % (uint64_t{1} << 32));
    }
}
