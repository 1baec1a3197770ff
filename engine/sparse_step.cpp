#include "engine/decide.h"
#include "engine/generation.h"
#include "engine/neighbours.h"

void sparse_step() {
    const uint16_t old_live = live_cells;
    total_sites += old_live;

    // Counting pass. A neighbour's byte equal to 1 after its increment means
    // a dead cell touched for the first time, so A_EXIST gets every touched
    // cell once without a separate mark. The eight neighbours are distinct,
    // so testing each right after its own increment sees the same value as
    // testing all eight after the last one.
    uint8_t* const cells = A_CELLS;
    const uint16_t* const alive = A_ALIVE;
    uint16_t* const exist = A_EXIST;
    uint16_t touched = 0;
    for (uint32_t i = 0; i < old_live; ++i) {
        const uint16_t cell = alive[i];
        for_each_neighbour(cell, [&](uint16_t neighbour) {
            if (++cells[neighbour] == 1) exist[touched++] = neighbour;
        });
        exist[touched++] = cell;
    }
    exist_count = touched;

    // Decision pass over the touched cells only; bits 4-6 are always clear,
    // so the raw byte is the alive bit and the count.
    DecisionPass pass = start_decision();
    for (uint32_t i = 0; i < touched; ++i) {
        const uint16_t cell = exist[i];
        decide_cell(pass, cell, cells[cell]);
    }
    finish_decision(pass);
}
