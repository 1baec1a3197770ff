// SPDX-License-Identifier: MIT
// Buffers for the engine's globals, and helpers shared by the engine tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/cells.h"
#include "engine/generation.h"

constexpr int CELL_BLOCK_BYTES = 64032;      // the field plus 32 bytes of no cell
constexpr uint8_t CELL_GUARD = 0x83;         // would be a birth if a step ever read it
constexpr uint16_t ALIVE_GUARD = 0xDEAD;
// The tests drive the straightforward sparse step on crowded fields too, where
// it may touch every cell, so A_EXIST gets room for the whole field rather
// than its real size.
constexpr int TEST_EXIST_ENTRIES = 64000;

struct StepMethod {
    const char* name;
    void (*step)();
};
inline const StepMethod STEP_METHODS[] = {{"sparse", sparse_step}, {"dense", dense_step}};

// Everything a generation step reads or writes.
struct EngineSnapshot {
    std::vector<uint8_t> cells;    // the whole block, guard bytes included
    std::vector<uint16_t> alive;   // the first live_cells entries
    std::vector<uint8_t> picture;
    uint16_t births, deaths, live_cells, exist_count;
    uint32_t total_sites;
    uint8_t birth_colour;
};

// The cell at column x, row y, wrapped the way the ring wraps: crossing the
// right edge moves one row down, the rows wrap from 199 to 0.
int ring_cell(int x, int y);

// Offsets of a w x h square at (x0, y0) in which each cell is alive with
// chance 1 / one_in.
std::vector<int> random_square(int x0, int y0, int w, int h, int one_in, uint32_t seed);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Clears the field, sets the given cells alive and rebuilds A_ALIVE.
    void set_live(const std::vector<int>& offsets);
    // The entries of A_ALIVE, sorted (asked for through alive_list, as are
    // the lists of the snapshots).
    std::vector<int> alive_set() const;
    // Offsets of all cells whose byte is not 0, ascending.
    std::vector<int> nonzero_cells() const;

    EngineSnapshot capture() const;
    void restore(const EngineSnapshot& snapshot);

    // Between generations: every byte 0x00 or 0x80, A_ALIVE lists each live
    // cell once and nothing else.
    void expect_invariants() const;
    // Runs the reference on `before` and expects the engine's current state to
    // be its result.
    void expect_matches_reference(const EngineSnapshot& before) const;

    std::vector<uint8_t> cells = std::vector<uint8_t>(CELL_BLOCK_BYTES, 0);
    std::vector<uint16_t> alive = std::vector<uint16_t>(ALIVE_CAPACITY, ALIVE_GUARD);
    std::vector<uint16_t> exist = std::vector<uint16_t>(TEST_EXIST_ENTRIES, 0);
    std::vector<uint8_t> picture = std::vector<uint8_t>(FIELD_CELLS, 0);
};

// Same results from two runs: field, picture, counters, and A_ALIVE as a set.
void expect_same_generation(const EngineSnapshot& a, const EngineSnapshot& b);

// The next colour after `colour`, skipping 0 as the main loop does.
uint8_t next_colour(uint8_t colour);
