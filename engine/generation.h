// One generation of Conway's Life on the ring, by one of two methods.
#pragma once

#include <cstdint>

// Fewer live cells than this take the sparse method.
constexpr uint16_t SPARSE_LIMIT = 1000;

// Computes one generation: updates A_CELLS, A_ALIVE and the counters, draws
// births in birth_colour and deaths in 0 into engine_picture.
void next_generation();

// Visits only the live cells and their neighbours (A_EXIST lists the touched cells).
void sparse_step();
// Counts from A_ALIVE, then decides by one scan of the whole field; leaves
// A_ALIVE sorted.
void dense_step();
