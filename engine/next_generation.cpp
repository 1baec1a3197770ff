#include "engine/cells.h"
#include "engine/generation.h"

void next_generation() {
    // Few cells: visit only them and their neighbours. Crowded fields: one
    // scan of the field costs the same whatever the number of touched cells.
    if (live_cells < SPARSE_LIMIT)
        sparse_step();
    else
        dense_step();
}
