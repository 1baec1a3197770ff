// SPDX-License-Identifier: MIT
// The straightforward step itself, which the engine's fast step is compared
// with: both its methods against the plain reference step, its touched
// list, and its choice of method by the number of live cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "tests/support/reference_life.h"
#include "tests/support/straight_step.h"

namespace {

// Every cell that is alive or has a live neighbour: what a sparse step touches.
std::set<int> touched_by(const std::vector<int>& live) {
    std::set<int> touched(live.begin(), live.end());
    for (const int cell : live)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) touched.insert(reference_neighbour(cell, dx, dy));
    return touched;
}

}  // namespace

using StraightStep = EngineTest;

TEST_F(StraightStep, BothMethodsFollowTheReference) {
    struct Method {
        const char* name;
        void (*step)();
    };
    const Method methods[] = {{"sparse", straight_sparse_step}, {"dense", straight_dense_step}};
    for (const Method& method : methods) {
        set_live(random_square(290, 180, 60, 50, 3, 71));  // across both seams
        birth_colour = 250;
        for (int generation = 0; generation < 30; ++generation) {
            SCOPED_TRACE(std::string(method.name) + ", generation " + std::to_string(generation));
            const EngineSnapshot before = capture();
            method.step();
            expect_invariants();
            expect_matches_reference(before);
            if (HasFailure()) return;
            birth_colour = next_colour(birth_colour);
        }
    }
}

TEST_F(StraightStep, SparseMethodListsEachTouchedCellOnce) {
    // One cell of every seam case, the interior, and the last pair.
    const int singles[] = {0, 1, 160, 318, 319, 320, 321, 32160, 63678, 63679, 63680, 63681, 63998, 63999};
    for (const int cell : singles) {
        SCOPED_TRACE(cell);
        set_live({cell});
        straight_sparse_step();
        const std::set<int> touched = touched_by({cell});
        ASSERT_EQ(exist_count, touched.size());
        EXPECT_EQ(std::set<int>(exist.begin(), exist.begin() + exist_count), touched);
        EXPECT_EQ(nonzero_cells(), std::vector<int>{});
    }
    // A soup: the list holds no cell twice.
    const std::vector<int> soup = random_square(100, 60, 40, 40, 3, 72);
    set_live(soup);
    straight_sparse_step();
    const std::set<int> touched = touched_by(soup);
    ASSERT_EQ(exist_count, touched.size());
    EXPECT_EQ(std::set<int>(exist.begin(), exist.begin() + exist_count), touched);
}

TEST_F(StraightStep, ThresholdBetweenTheMethodsIs1000LiveCells) {
    struct Case {
        int live;
        bool sparse;
    };
    const Case cases[] = {{1, true}, {999, true}, {1000, false}, {1001, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live);
        // Cells 61 apart: no two share a neighbour.
        std::vector<int> live;
        for (int i = 0; i < c.live; ++i) live.push_back(i * 61);
        set_live(live);
        exist_count = 0xBEEF;  // only the sparse method sets it
        const EngineSnapshot before = capture();
        straight_next_generation();
        EXPECT_EQ(exist_count, c.sparse ? touched_by(live).size() : 0xBEEF);
        expect_matches_reference(before);
    }
}
