#include <cstring>

#include "engine/decide.h"
#include "engine/generation.h"
#include "engine/neighbours.h"

void dense_step() {
    const uint16_t old_live = live_cells;
    total_sites += old_live;

    uint8_t* const cells = A_CELLS;
    const uint16_t* const alive = A_ALIVE;
    for (uint32_t i = 0; i < old_live; ++i)
        for_each_neighbour(alive[i], [cells](uint16_t neighbour) { ++cells[neighbour]; });

    // Decision pass over the whole field in pairs: one 16-bit compare passes
    // over two cells that are neither alive nor next to a live cell. Walking
    // upwards leaves A_ALIVE sorted, and the last pair ends at 63999.
    DecisionPass pass = start_decision();
    for (uint32_t pair = 0; pair < FIELD_CELLS; pair += 2) {
        uint16_t both;
        std::memcpy(&both, cells + pair, sizeof both);
        if (both == 0) continue;
        const uint8_t even = cells[pair];
        const uint8_t odd = cells[pair + 1];
        if (even != 0) decide_cell(pass, static_cast<uint16_t>(pair), even & 0x8F);
        if (odd != 0) decide_cell(pass, static_cast<uint16_t>(pair + 1), odd & 0x8F);
    }
    finish_decision(pass);
}
