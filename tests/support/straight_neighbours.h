// SPDX-License-Identifier: MIT
// The eight neighbours of a cell on the ring without a division, as the
// straightforward generation step (straight_step.h) walks them.
//
// Cells 321 to 63678 reach all eight neighbours by plain sums. The others sit
// next to the seam where offset 63999 meets offset 0; they fall into eight
// fixed cases, and each case has its deltas shifted by 64000 where the sum
// would leave the field, worked out once at compile time.
#pragma once

#include <array>
#include <cstdint>

#include "engine/cells.h"

constexpr uint16_t STRAIGHT_FIRST_INTERIOR = 321;
constexpr uint16_t STRAIGHT_LAST_INTERIOR = 63678;

using StraightDeltas = std::array<int, 8>;

// The deltas of any cell in the same seam case as `representative`.
constexpr StraightDeltas straight_seam_deltas_for(int representative) {
    StraightDeltas deltas{};
    for (int i = 0; i < 8; ++i) {
        int neighbour = representative + NEIGHBOUR_DELTAS[i];
        if (neighbour < 0) neighbour += FIELD_CELLS;
        if (neighbour >= FIELD_CELLS) neighbour -= FIELD_CELLS;
        deltas[i] = neighbour - representative;
    }
    return deltas;
}

// One row per seam case: 0; 1-318; 319; 320; 63679; 63680; 63681-63998; 63999.
inline constexpr std::array<StraightDeltas, 8> STRAIGHT_SEAM_DELTAS = {
    straight_seam_deltas_for(0),     straight_seam_deltas_for(1),     straight_seam_deltas_for(319),
    straight_seam_deltas_for(320),   straight_seam_deltas_for(63679), straight_seam_deltas_for(63680),
    straight_seam_deltas_for(63681), straight_seam_deltas_for(63999),
};

// The seam case of a cell outside 321..63678.
inline const StraightDeltas& straight_seam_deltas(uint16_t cell) {
    if (cell <= 320) {
        if (cell == 0) return STRAIGHT_SEAM_DELTAS[0];
        if (cell <= 318) return STRAIGHT_SEAM_DELTAS[1];
        return cell == 319 ? STRAIGHT_SEAM_DELTAS[2] : STRAIGHT_SEAM_DELTAS[3];
    }
    if (cell == 63679) return STRAIGHT_SEAM_DELTAS[4];
    if (cell == 63680) return STRAIGHT_SEAM_DELTAS[5];
    return cell <= 63998 ? STRAIGHT_SEAM_DELTAS[6] : STRAIGHT_SEAM_DELTAS[7];
}

// Calls visit(neighbour) for the eight neighbours of `cell`, in the order of
// NEIGHBOUR_DELTAS. The interior branch has constant deltas, so the common
// case compiles to eight fixed displacements.
template <typename Visit>
inline void straight_for_each_neighbour(uint16_t cell, Visit&& visit) {
    if (cell >= STRAIGHT_FIRST_INTERIOR && cell <= STRAIGHT_LAST_INTERIOR) {
        for (const int delta : NEIGHBOUR_DELTAS) visit(static_cast<uint16_t>(cell + delta));
        return;
    }
    for (const int delta : straight_seam_deltas(cell)) visit(static_cast<uint16_t>(cell + delta));
}
