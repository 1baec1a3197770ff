// SPDX-License-Identifier: MIT
#include "engine/cells.h"

#include <cstring>

#include "engine/plane_state.h"

uint8_t* A_CELLS = nullptr;
uint16_t* A_ALIVE = nullptr;
uint16_t* A_EXIST = nullptr;

uint16_t births = 0;
uint16_t deaths = 0;
uint16_t live_cells = 0;
uint16_t exist_count = 0;
uint32_t total_sites = 0;
uint8_t birth_colour = 16;
uint8_t* engine_picture = nullptr;

void rebuild_alive() {
    const uint8_t* const cells = field_cells();
    uint16_t* const alive = A_ALIVE;
    uint16_t count = 0;
    // Most of a field is empty: test eight cells at once and only look at
    // single bytes where that word is non-zero. 64000 is a multiple of 8, so
    // the last word ends exactly at offset 63999.
    for (uint32_t word = 0; word < FIELD_CELLS; word += 8) {
        uint64_t eight;
        std::memcpy(&eight, cells + word, sizeof eight);
        if (eight == 0) continue;
        for (uint32_t offset = word; offset < word + 8; ++offset)
            if (cells[offset] != 0) alive[count++] = static_cast<uint16_t>(offset);
    }
    live_cells = count;
    forget_present_plane();
}
