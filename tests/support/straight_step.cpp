// SPDX-License-Identifier: MIT
#include "tests/support/straight_step.h"

#include <array>
#include <cstring>

#include "engine/cells.h"
#include "tests/support/straight_neighbours.h"

namespace {

// The byte a counted cell becomes, indexed by its byte (alive bit and
// neighbour count): a live cell with 2 or 3 neighbours survives, a dead one
// with exactly 3 is born, every other cell ends dead.
constexpr std::array<uint8_t, 256> STRAIGHT_NEXT_CELL = [] {
    std::array<uint8_t, 256> next{};
    next[CELL_ALIVE | 2] = CELL_ALIVE;
    next[CELL_ALIVE | 3] = CELL_ALIVE;
    next[3] = CELL_ALIVE;
    return next;
}();

// The running state of a decision pass. It lives in a local so that the loop
// keeps it in registers: every byte store into the field may alias a global,
// which would force the counters to be reloaded after each one.
struct DecisionPass {
    uint8_t* cells;
    uint8_t* picture;
    uint16_t* alive;  // the new list overwrites the old one, already read
    uint8_t colour;
    uint16_t live;
    uint16_t births;
    uint16_t deaths;
};

DecisionPass start_decision() {
    return DecisionPass{A_CELLS, engine_picture, A_ALIVE, birth_colour, 0, 0, 0};
}

// Decides cell n from m, its byte with the alive bit and neighbour count.
// Whether a cell lives on is close to random in a soup, so the decision is
// made without branches: the offset is always written at the list cursor and
// the cursor only moves for a live cell (the list has room to spare behind
// its last entry). Survivors keep their pixel, so every live cell shows the
// colour of the generation it was born in.
inline void decide_cell(DecisionPass& pass, uint16_t n, uint8_t m) {
    const uint8_t next = STRAIGHT_NEXT_CELL[m];
    const uint8_t was = m & CELL_ALIVE;
    pass.cells[n] = next;
    pass.alive[pass.live] = n;
    pass.live = static_cast<uint16_t>(pass.live + (next >> 7));
    const uint8_t born = static_cast<uint8_t>(next & ~was);
    const uint8_t died = static_cast<uint8_t>(was & ~next);
    pass.births = static_cast<uint16_t>(pass.births + (born >> 7));
    pass.deaths = static_cast<uint16_t>(pass.deaths + (died >> 7));
    const uint8_t old_pixel = pass.picture[n];
    pass.picture[n] = born != 0 ? pass.colour : died != 0 ? uint8_t{0} : old_pixel;
}

void finish_decision(const DecisionPass& pass) {
    live_cells = pass.live;
    births = pass.births;
    deaths = pass.deaths;
}

}  // namespace

void straight_next_generation() {
    if (live_cells < STRAIGHT_SPARSE_LIMIT)
        straight_sparse_step();
    else
        straight_dense_step();
}

void straight_sparse_step() {
    field_cells();  // it reads and changes the cells, so it asks for them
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
        straight_for_each_neighbour(cell, [&](uint16_t neighbour) {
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

void straight_dense_step() {
    field_cells();
    const uint16_t old_live = live_cells;
    total_sites += old_live;

    uint8_t* const cells = A_CELLS;
    const uint16_t* const alive = A_ALIVE;
    for (uint32_t i = 0; i < old_live; ++i)
        straight_for_each_neighbour(alive[i], [cells](uint16_t neighbour) { ++cells[neighbour]; });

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
