// SPDX-License-Identifier: MIT
#include "tests/support/reference_life.h"

#include <cassert>

// Computes a Life generation by brute force, counting the eight ring neighbours of every cell.
// Results go to a separate array and are copied back at the end, so no count sees a cell that has
// already changed.
int reference_neighbour(int offset, int dx, int dy) {
    const int sum = offset + dy * REFERENCE_WIDTH + dx;
    // The remainder of a negative sum is negative in C++, hence the second step: from offset 0,
    // one up and one left is -321, which becomes 63679. Columns do not wrap within a row: right of
    // 319 is 320.
    return ((sum % REFERENCE_CELLS) + REFERENCE_CELLS) % REFERENCE_CELLS;
}

ReferenceCounts reference_step(std::vector<uint8_t>& cells, std::vector<uint8_t>& picture,
                               uint8_t birth_colour) {
    assert(cells.size() >= REFERENCE_CELLS && picture.size() >= REFERENCE_CELLS);
    std::vector<uint8_t> next(REFERENCE_CELLS, 0);
    ReferenceCounts counts;
    for (int offset = 0; offset < REFERENCE_CELLS; ++offset) {
        int neighbours = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx != 0 || dy != 0) && cells[reference_neighbour(offset, dx, dy)] != 0)
                    ++neighbours;
        const bool alive = cells[offset] != 0;
        const bool alive_next = neighbours == 3 || (alive && neighbours == 2);
        if (alive_next) {
            next[offset] = 0x80;
            ++counts.live_cells;
        }
        if (alive_next && !alive) {
            picture[offset] = birth_colour;
            ++counts.births;
        }
        if (alive && !alive_next) {
            picture[offset] = 0;
            ++counts.deaths;
        }
    }
    for (int offset = 0; offset < REFERENCE_CELLS; ++offset) cells[offset] = next[offset];
    return counts;
}
