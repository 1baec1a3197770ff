// The Life rule applied to one counted cell, shared by both generation methods.
#pragma once

#include <array>
#include <cstdint>

#include "engine/cells.h"

// The byte a counted cell becomes, indexed by its byte (alive bit and
// neighbour count): a live cell with 2 or 3 neighbours survives, a dead one
// with exactly 3 is born, every other cell ends dead.
inline constexpr std::array<uint8_t, 256> NEXT_CELL = [] {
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

inline DecisionPass start_decision() {
    return DecisionPass{A_CELLS, engine_picture, A_ALIVE, birth_colour, 0, 0, 0};
}

// Decides cell n from m, its byte with the alive bit and neighbour count.
// Whether a cell lives on is close to random in a soup, so the decision is
// made without branches: the offset is always written at the list cursor and
// the cursor only moves for a live cell (the list has room to spare behind
// its last entry). Survivors keep their pixel, so every live cell shows the
// colour of the generation it was born in.
inline void decide_cell(DecisionPass& pass, uint16_t n, uint8_t m) {
    const uint8_t next = NEXT_CELL[m];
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

inline void finish_decision(const DecisionPass& pass) {
    live_cells = pass.live;
    births = pass.births;
    deaths = pass.deaths;
}
