#include "engine/plane_state.h"

#include <cstring>

#include "engine/cells.h"
#include "engine/step_kernels.h"

namespace {

alignas(64) uint64_t planes[2][PLANE_WORDS];
int present_index = 0;
uint8_t rows_of_plane[2][FIELD_ROWS];

// The list the last step wrote into A_ALIVE; the next step writes its own
// here once this one has been compared.
uint16_t alive_written[FIELD_CELLS + LIST_SCRATCH];
uint32_t alive_written_count = 0;  // the planes start empty, as this list

uint64_t* plane_body(int index) { return planes[index] + STRIPS * PAD_GROUPS; }

bool alive_is_as_written() {
    if (live_cells != alive_written_count) return false;
    return live_cells == 0 ||
           std::memcmp(A_ALIVE, alive_written, sizeof(uint16_t) * live_cells) == 0;
}

// Whenever a step starts, A_CELLS holds 0x80 for exactly the cells that
// A_ALIVE lists and 0x00 elsewhere, so either gives the plane. A long list
// is slower to set bit by bit (neighbouring entries share a word, and each
// waits for the one before) than the 64000 bytes are to pack.
constexpr uint32_t PACK_FROM_CELLS = 1000;

void build_present_from_alive() {
    uint64_t* const plane = plane_body(present_index);
    if (live_cells >= PACK_FROM_CELLS) {
        step_kernels->pack_cells(A_CELLS, plane);
    } else {
        std::memset(plane, 0, sizeof(uint64_t) * FIELD_WORDS);
        for (uint32_t i = 0; i < live_cells; ++i) {
            const uint16_t cell = A_ALIVE[i];
            if (cell < FIELD_CELLS) plane[word_slot(cell / WORD_BITS)] |= uint64_t{1} << (cell % WORD_BITS);
        }
    }
    // Row q of strip k is groups 5 q to 5 q + 4 of that strip.
    uint8_t* const rows = rows_of_plane[present_index];
    for (int k = 0; k < STRIPS; ++k)
        for (int q = 0; q < STRIP_ROWS; ++q) {
            uint64_t any = 0;
            for (int j = q * ROW_WORDS; j < (q + 1) * ROW_WORDS; ++j) any |= plane[STRIPS * j + k];
            rows[STRIP_ROWS * k + q] = any != 0 ? 1 : 0;
        }
}

}  // namespace

void fill_plane_pads(uint64_t* plane) {
    // Group -i holds the words 250 k - i: group 250 - i of the strip before
    // (strip 3 for strip 0). Group 249 + i holds the words 250 k + 249 + i:
    // group i - 1 of the strip after (strip 0 for strip 3).
    for (int i = 1; i <= PAD_GROUPS; ++i) {
        const uint64_t* const end = plane + STRIPS * (GROUPS - i);
        uint64_t* const before = plane - STRIPS * i;
        before[0] = end[3];
        before[1] = end[0];
        before[2] = end[1];
        before[3] = end[2];
        const uint64_t* const start = plane + STRIPS * (i - 1);
        uint64_t* const behind = plane + STRIPS * (GROUPS - 1 + i);
        behind[0] = start[1];
        behind[1] = start[2];
        behind[2] = start[3];
        behind[3] = start[0];
    }
}

const uint64_t* present_plane() {
    if (!alive_is_as_written()) build_present_from_alive();
    uint64_t* const plane = plane_body(present_index);
    fill_plane_pads(plane);
    return plane;
}

const uint8_t* present_rows() { return rows_of_plane[present_index]; }
uint64_t* next_plane() { return plane_body(1 - present_index); }
const uint8_t* stale_rows() { return rows_of_plane[1 - present_index]; }
uint16_t* next_alive_list() { return alive_written; }

void advance_planes(uint32_t count, const uint8_t* group_flags) {
    present_index = 1 - present_index;
    alive_written_count = count;
    // The old present plane is the next one now; its rows are marked in the
    // row bytes it already has. Row q of every strip is groups 5 q to 5 q + 4.
    uint8_t* const rows = rows_of_plane[present_index];
    for (int q = 0; q < STRIP_ROWS; ++q) {
        uint32_t live = 0;
        for (int j = q * ROW_WORDS; j < (q + 1) * ROW_WORDS; ++j) live |= group_flags[j];
        for (int k = 0; k < STRIPS; ++k) rows[STRIP_ROWS * k + q] = static_cast<uint8_t>((live >> k) & 1);
    }
}
