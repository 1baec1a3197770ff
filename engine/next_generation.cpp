// SPDX-License-Identifier: MIT
#include "engine/cells.h"
#include "engine/generation.h"

void next_generation() {
    // The method by the number of live cells, as the program has always
    // chosen it; the two now compute alike (generation.h).
    if (live_cells < SPARSE_LIMIT)
        sparse_step();
    else
        dense_step();
}
