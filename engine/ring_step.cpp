// SPDX-License-Identifier: MIT
// Both generation methods, computed on the packed ring.
//
// The byte-wise methods count neighbours into every cell byte and then
// decide cell by cell. Here the next generation is first computed as a whole,
// 64 cells per word operation, on a packed plane (packed_ring.h); the
// pixels are then written only where the result needs them, in the words
// that changed. The plane is the engine's record of the field between
// steps: the cell bytes are written from it when someone asks (field_cells),
// and A_ALIVE is listed from it when someone asks (alive_list),
// in ascending order for both methods (the sparse method's order carries
// no meaning, the dense one's is ascending). live_cells follows from the
// births and deaths.
#include <cstring>

#include "engine/cells.h"
#include "engine/generation.h"
#include "engine/plane_state.h"
#include "engine/step_kernels.h"

namespace {

// One flag byte per group, and six behind the last that stay 0, so that the
// flags can be read in whole vectors.
alignas(32) uint8_t group_flags[256];
WordSet changed_words;

// The runs of groups to compute, in ascending order: the rows of the
// strips whose next state can differ from nothing (a live cell in the row
// or in a row either side), and the rows whose words in the next plane may
// still hold an older generation. A group holds one word of each strip, so
// row q of the strips is computed when row q of any strip needs it; the
// row above row 0 of a strip is row 49 of the strip before, the row below
// row 49 row 0 of the strip after. Through the helix a row's first and last
// cell also see one cell two rows away (the up-left neighbour of the first
// cell is the last cell two rows up), but with no other live neighbour that
// one cell is too few to change anything.
int plan_runs(GroupRun* runs) {
    constexpr uint64_t ALL_ROWS = (uint64_t{1} << STRIP_ROWS) - 1;
    constexpr int LAST_ROW = STRIP_ROWS - 1;
    const uint64_t live = present_rows();
    const uint64_t around = live | (live << 1) | (live >> 1) | (live >> LAST_ROW) | ((live & 1) << LAST_ROW);
    uint64_t needed = (around | stale_rows()) & ALL_ROWS;
    int count = 0;
    while (needed != 0) {
        const int start = __builtin_ctzll(needed);
        const int length = __builtin_ctzll(~(needed >> start));  // at most 50 bits are set
        runs[count++] = GroupRun{static_cast<uint16_t>(start * ROW_WORDS),
                                 static_cast<uint16_t>((start + length) * ROW_WORDS)};
        needed &= ~(((uint64_t{1} << length) - 1) << start);
    }
    return count;
}

void ring_step() {
    total_sites += live_cells;
    const StepKernels& kernels = *step_kernels;
    const uint64_t* const now = present_plane();
    uint64_t* const next = next_plane();

    GroupRun runs[MAX_RUNS];
    const int run_count = plan_runs(runs);
    uint32_t born = 0;
    uint32_t died = 0;
    uint64_t next_rows;
    if (kernels.next_state_drawn != nullptr) {
        next_rows = kernels.next_state_drawn(now, next, runs, run_count, engine_picture, birth_colour, &born, &died);
    } else {
        std::memset(group_flags, 0, sizeof group_flags);
        next_rows = kernels.next_state(now, next, runs, run_count, group_flags);
        kernels.flags_to_words(group_flags, &changed_words);
        kernels.draw_changes(now, next, &changed_words, engine_picture, birth_colour, &born, &died);
    }

    // Unchanged words keep their cells, so the count moves by the changes.
    const uint32_t live = present_population() + born - died;
    advance_planes(live, next_rows);

    births = static_cast<uint16_t>(born);
    deaths = static_cast<uint16_t>(died);
    live_cells = static_cast<uint16_t>(live);
}

}  // namespace

void sparse_step() { ring_step(); }

void dense_step() { ring_step(); }
