// Both generation methods, computed on the packed ring.
//
// The byte-wise methods count neighbours into every cell byte and then
// decide cell by cell. Here the next generation is first computed as a whole,
// 64 cells per word operation, on a packed plane (packed_ring.h); the bytes,
// the picture and the lists are then written only where the result needs
// them: the cell bytes and pixels of the words that changed, and A_ALIVE
// from the words that hold a live cell. The results are those of the
// byte-wise methods; A_ALIVE comes out in ascending order for both (the
// sparse method's order carries no meaning, the dense one's is ascending).
#include <cstring>

#include "engine/cells.h"
#include "engine/generation.h"
#include "engine/plane_state.h"
#include "engine/step_kernels.h"

namespace {

// One flag byte per group, and six behind the last that stay 0, so that the
// flags can be read in whole vectors.
alignas(32) uint8_t group_flags[256];
WordSet live_words;
WordSet changed_words;

// Whether row `row` is computed: when its next state can differ from
// nothing (a live cell in it or in a row either side), or when its words in
// the next plane still hold an older generation. Through the helix a row's
// first and last cell also see one cell two rows away (the up-left
// neighbour of the first cell is the last cell two rows up), but with no
// other live neighbour that one cell is too few to change anything.
bool row_needed(const uint8_t* live_rows, const uint8_t* stale, int row) {
    const int above = row == 0 ? FIELD_ROWS - 1 : row - 1;
    const int below = row == FIELD_ROWS - 1 ? 0 : row + 1;
    return (live_rows[above] | live_rows[row] | live_rows[below] | stale[row]) != 0;
}

// The runs of groups to compute, in ascending order. A group holds one word
// of each strip, so row q of the strips is computed when row q of any strip
// needs it.
int plan_runs(GroupRun* runs) {
    const uint8_t* const live_rows = present_rows();
    const uint8_t* const stale = stale_rows();
    int count = 0;
    int start = -1;
    for (int q = 0; q < STRIP_ROWS; ++q) {
        bool needed = false;
        for (int k = 0; k < STRIPS; ++k) needed = needed || row_needed(live_rows, stale, STRIP_ROWS * k + q);
        if (needed && start < 0) start = q;
        if (!needed && start >= 0) {
            runs[count++] = GroupRun{static_cast<uint16_t>(start * ROW_WORDS), static_cast<uint16_t>(q * ROW_WORDS)};
            start = -1;
        }
    }
    if (start >= 0) runs[count++] = GroupRun{static_cast<uint16_t>(start * ROW_WORDS), uint16_t{GROUPS}};
    return count;
}

void ring_step() {
    total_sites += live_cells;
    const StepKernels& kernels = *step_kernels;
    const uint64_t* const now = present_plane();
    uint64_t* const next = next_plane();

    GroupRun runs[MAX_RUNS];
    const int run_count = plan_runs(runs);
    std::memset(group_flags, 0, sizeof group_flags);
    kernels.next_state(now, next, runs, run_count, group_flags);
    kernels.flags_to_words(group_flags, 0, &live_words);
    kernels.flags_to_words(group_flags, GROUP_CHANGED_SHIFT, &changed_words);

    uint32_t born = 0;
    uint32_t died = 0;
    kernels.draw_changes(now, next, &changed_words, A_CELLS, engine_picture, birth_colour, &born, &died);

    uint16_t* const listed = next_alive_list();
    const uint32_t live = kernels.list_cells(next, &live_words, listed);
    std::memcpy(A_ALIVE, listed, sizeof(uint16_t) * live);
    advance_planes(live, group_flags);

    births = static_cast<uint16_t>(born);
    deaths = static_cast<uint16_t>(died);
    live_cells = static_cast<uint16_t>(live);
}

}  // namespace

void sparse_step() { ring_step(); }

void dense_step() { ring_step(); }
