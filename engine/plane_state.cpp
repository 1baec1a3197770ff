// SPDX-License-Identifier: MIT
#include "engine/plane_state.h"

#include <cstring>

#include "engine/cells.h"
#include "engine/step_kernels.h"

namespace {

alignas(64) uint64_t planes[2][PLANE_WORDS];
int present_index = 0;
uint64_t rows_of_plane[2];  // as present_rows()
uint32_t population = 0;

// What A_ALIVE holds for the engine.
enum class ListState {
    unwritten,    // nothing since the last step: the present plane is the record
    written,      // the present plane's list, written on request; may have been changed since
    from_program  // rebuilt or changed by the program: the plane must follow it
};
ListState list_state = ListState::from_program;

// The blocks and the count the present plane was last made for. Parts of
// the program and the tests point the engine at other blocks, or set
// live_cells, without telling it.
const uint16_t* plane_alive_block = nullptr;
const uint8_t* plane_cells_block = nullptr;

// The list last written into A_ALIVE on request, to see at the next step
// whether it was changed meanwhile.
uint16_t alive_written[FIELD_CELLS + LIST_SCRATCH];

uint64_t* plane_body(int index) { return planes[index] + STRIPS * PAD_GROUPS; }

// The block whose cell bytes are behind the present plane: the steps since
// they were last asked for (field_cells) wrote only the picture. Null when
// the bytes are the field.
uint8_t* cells_behind = nullptr;

// The present plane's cells into the block that is behind it. A block the
// program no longer points the engine at may be gone; its bytes are left.
void catch_up_cells() {
    if (cells_behind == nullptr) return;
    if (cells_behind == A_CELLS) step_kernels->unpack_cells(plane_body(present_index), A_CELLS);
    cells_behind = nullptr;
}

bool same_blocks_and_count() {
    return A_ALIVE == plane_alive_block && A_CELLS == plane_cells_block && live_cells == population;
}

bool plane_is_the_field() {
    if (!same_blocks_and_count()) return false;
    switch (list_state) {
    case ListState::unwritten:
        return true;
    case ListState::written:
        return live_cells == 0 || std::memcmp(A_ALIVE, alive_written, sizeof(uint16_t) * live_cells) == 0;
    case ListState::from_program:
        break;
    }
    return false;
}

// Whenever a step starts, A_CELLS holds 0x80 for exactly the cells that
// A_ALIVE lists and 0x00 elsewhere, so either gives the plane. A long list
// is slower to set bit by bit (neighbouring entries share a word, and each
// waits for the one before) than the 64000 bytes are to pack.
constexpr uint32_t PACK_FROM_CELLS = 1000;

void build_present_from_alive() {
    uint64_t* const plane = plane_body(present_index);
    if (live_cells >= PACK_FROM_CELLS) {
        population = step_kernels->pack_cells(A_CELLS, plane);
    } else {
        std::memset(plane, 0, sizeof(uint64_t) * FIELD_WORDS);
        population = 0;
        for (uint32_t i = 0; i < live_cells; ++i) {
            const uint16_t cell = A_ALIVE[i];
            if (cell >= FIELD_CELLS) continue;
            uint64_t& word = plane[word_slot(cell / WORD_BITS)];
            const uint64_t bit = uint64_t{1} << (cell % WORD_BITS);
            population += (word & bit) == 0 ? 1u : 0u;  // a cell listed twice lives once
            word |= bit;
        }
    }
    // Row q of the strips is groups 5 q to 5 q + 4, 20 words.
    uint64_t rows = 0;
    for (int q = 0; q < STRIP_ROWS; ++q) {
        uint64_t any = 0;
        for (int s = STRIPS * ROW_WORDS * q; s < STRIPS * ROW_WORDS * (q + 1); ++s) any |= plane[s];
        rows |= uint64_t{any != 0} << q;
    }
    rows_of_plane[present_index] = rows;
    plane_alive_block = A_ALIVE;
    plane_cells_block = A_CELLS;
}

// The present plane's cells into A_ALIVE, ascending, and into alive_written.
void write_alive_list() {
    const uint64_t* const plane = plane_body(present_index);
    WordSet live_words{};
    for (int k = 0; k < STRIPS; ++k)
        for (int j = 0; j < GROUPS; ++j)
            if (plane[STRIPS * j + k] != 0) live_words.strips[k][j / WORD_BITS] |= uint64_t{1} << (j % WORD_BITS);
    const uint32_t count = step_kernels->list_cells(plane, &live_words, alive_written);
    std::memcpy(A_ALIVE, alive_written, sizeof(uint16_t) * count);
}

}  // namespace

uint16_t* alive_list() {
    if (list_state == ListState::unwritten) {
        if (same_blocks_and_count()) {
            write_alive_list();
            list_state = ListState::written;
        } else {
            // Set behind the engine's back: what A_ALIVE holds is the program's.
            list_state = ListState::from_program;
        }
    }
    return A_ALIVE;
}

uint8_t* field_cells() {
    // Other blocks (a tool's, for a while) are the program's own.
    if (cells_behind == A_CELLS) catch_up_cells();
    return A_CELLS;
}

void forget_present_plane() { list_state = ListState::from_program; }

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
    if (!plane_is_the_field()) {
        // Nobody asked for the cells since the last step, so nobody changed
        // them: they are that step's, and may be what the plane is packed from.
        catch_up_cells();
        build_present_from_alive();
    }
    uint64_t* const plane = plane_body(present_index);
    fill_plane_pads(plane);
    return plane;
}

uint64_t present_rows() { return rows_of_plane[present_index]; }
uint32_t present_population() { return population; }
uint64_t* next_plane() { return plane_body(1 - present_index); }
uint64_t stale_rows() { return rows_of_plane[1 - present_index]; }

void advance_planes(uint32_t next_population, uint64_t live_rows) {
    present_index = 1 - present_index;
    population = next_population;
    rows_of_plane[present_index] = live_rows;
    list_state = ListState::unwritten;
    cells_behind = A_CELLS;
}
