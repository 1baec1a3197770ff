// SPDX-License-Identifier: MIT
// One generation of Conway's Life on the ring, by one of two methods.
#pragma once

#include <cstdint>

// Fewer live cells than this take the sparse method.
constexpr uint16_t SPARSE_LIMIT = 1000;

// Computes one generation: updates A_CELLS, the list of live cells (read
// it through alive_list) and the counters, draws births in birth_colour and
// deaths in 0 into engine_picture.
void next_generation();

// The two methods. Both give the same field, picture and counters, and
// both list the live cells in ascending order: ring_step.cpp computes them
// alike, on a packed copy of the field, in a time that grows with the rows
// that hold live cells. The byte-wise sparse method also listed every touched
// cell in A_EXIST (exist_count of them), a working list of its own that
// nothing else reads; neither method writes A_EXIST or exist_count now.
void sparse_step();
void dense_step();
