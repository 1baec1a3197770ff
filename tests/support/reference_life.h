// SPDX-License-Identifier: MIT
// A plain Life step on the 64000-cell ring, written from the ring's
// definition and nothing else, to check faster steps against.
#pragma once

#include <cstdint>
#include <vector>

constexpr int REFERENCE_WIDTH = 320;
constexpr int REFERENCE_CELLS = 64000;

struct ReferenceCounts {
    uint16_t births = 0;
    uint16_t deaths = 0;
    uint16_t live_cells = 0;  // after the step
};

// The neighbour of `offset` one column `dx` and one row `dy` away (each -1,
// 0 or 1) on the ring: (offset + dy * 320 + dx) mod 64000.
int reference_neighbour(int offset, int dx, int dy);

// Advances `cells` (64000 bytes, any non-zero byte is a live cell) by one
// generation; afterwards every byte is 0x00 or 0x80. Draws into `picture`
// (64000 bytes) every birth in `birth_colour` and every death in 0, leaving
// the pixels of all other cells alone.
ReferenceCounts reference_step(std::vector<uint8_t>& cells, std::vector<uint8_t>& picture,
                               uint8_t birth_colour);
