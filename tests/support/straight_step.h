// SPDX-License-Identifier: MIT
// The straightforward generation step, byte by byte on A_CELLS, kept as the
// reference for the engine's fast step.
//
// It works on the engine's globals (A_CELLS, A_ALIVE, A_EXIST, the counters,
// birth_colour, engine_picture) exactly as the engine's step does, so a test
// can run both from the same state and compare everything they leave.
//
// Sparse: a counting pass over A_ALIVE adds 1 to the byte of each neighbour
// and lists every cell touched for the first time (its byte becomes 1) in
// A_EXIST, then a decision pass over A_EXIST. Dense: the same counting pass
// without the list, then a decision pass over the whole field in pairs of
// cells, which leaves A_ALIVE ascending.
#pragma once

#include <cstdint>

// Fewer live cells than this take the sparse method.
constexpr uint16_t STRAIGHT_SPARSE_LIMIT = 1000;

void straight_next_generation();
void straight_sparse_step();
void straight_dense_step();
