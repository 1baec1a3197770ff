// SPDX-License-Identifier: MIT
// The AVX2 set with the step's main loop replaced for processors that also
// have AVX-512 (F, BW, VL and VPOPCNTDQ): the next state and the drawing of
// the changed cells in one pass.
//
// With AVX2 each changed word costs two spreads of 64 bits into 64 bytes
// (a shuffle, a mask and a compare per 32 bytes) before its bytes can be
// blended, and that is most of the step. AVX-512 takes the 64 bits as a
// mask register as they are: a word's births and deaths are one masked
// store of 64 bytes, and no pixel is written where a cell did not change.
// So the drawing goes group by group, four words at once, without asking
// which of them changed, and it runs inside the next state's loop, one row
// of groups behind it. The next state is computed as the AVX2 set computes
// it, in the same loop as the bare next state (the benchmark's floor), so
// that the two differ only by the drawing.
//
// The drawing's masks are loaded from memory, a row after they were
// stored: these processors spend more on an instruction between mask
// registers than on a load. Computing a word's changes from its two states
// in mask registers (two loads and an xor) made the step about 10 % slower
// on a soup, and loading the masks from a store only just made was slower
// still.
//
// As in the AVX2 file, every function here is compiled for its processor by
// its own attribute and has internal linkage; nothing here runs unless
// avx512_step_kernels_usable() said yes.
#include "engine/step_kernels.h"

#include <cstddef>

#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/group_sums_avx2.h"

#define AVX512_CODE __attribute__((target("avx2,bmi,popcnt,avx512f,avx512bw,avx512vl,avx512vpopcntdq")))

namespace {

constexpr size_t STRIP_BYTES = GROUPS * WORD_BITS;  // cells of a strip

// The cells that each group changed (next ^ now), stored as the walk
// leaves the group and read back a row later as the masks of its drawing.
alignas(32) uint64_t moved_plane[STRIPS * GROUPS];

// The pixels of the four words of group j: colour or 0 for each cell that
// changed, and nothing written where none did.
AVX512_CODE inline void draw_group(const uint64_t* next, int j, uint8_t* picture, __m512i colours) {
    const uint64_t* const next_group = next + STRIPS * j;
    const uint64_t* const moved_group = moved_plane + STRIPS * j;
    uint8_t* const picture_group = picture + WORD_BITS * static_cast<size_t>(j);
    // Word k of the group is word 250 k + j: its cells lie a strip apart.
    for (size_t k = 0; k < STRIPS; ++k) {
        const __mmask64 alive = _cvtu64_mask64(next_group[k]);
        const __mmask64 moved = _cvtu64_mask64(moved_group[k]);
        _mm512_mask_storeu_epi8(picture_group + STRIP_BYTES * k, moved, _mm512_maskz_mov_epi8(alive, colours));
    }
}

// The groups of a row of the strips that changed (bit g for group 5 row + g).
AVX512_CODE inline void draw_row(const uint64_t* next, int row, unsigned changed_groups, uint8_t* picture,
                                 __m512i colours) {
#pragma GCC unroll 5
    for (int g = 0; g < ROW_WORDS; ++g)
        if ((changed_groups >> g) & 1) draw_group(next, ROW_WORDS * row + g, picture, colours);
}

// The counts of four words each, summed into the counters.
AVX512_CODE inline void add_counts(__m256i born_total, __m256i changed_total, uint32_t* births, uint32_t* deaths) {
    alignas(32) uint64_t born_words[STRIPS], changed_words[STRIPS];
    _mm256_store_si256(reinterpret_cast<__m256i*>(born_words), born_total);
    _mm256_store_si256(reinterpret_cast<__m256i*>(changed_words), changed_total);
    uint64_t born_sum = 0, changed_sum = 0;
    for (int k = 0; k < STRIPS; ++k) {
        born_sum += born_words[k];
        changed_sum += changed_words[k];
    }
    *births += static_cast<uint32_t>(born_sum);
    *deaths += static_cast<uint32_t>(changed_sum - born_sum);
}

// The next state is computed with the AVX2 set's group arithmetic
// (engine/group_sums_avx2.h) and its order of loads and stores, here
// compiled for AVX-512, whose three-input logic instructions join many of
// its pairs of operations into one. With DRAW each group's changes are
// counted and kept as it is computed, without a branch (a test of each
// group there cost a soup more than the counts it skipped), and the row's
// changed groups are drawn once the next row is computed. Without, it is
// the bare next state, the benchmark's floor: the same arithmetic in the
// same loop, writing nothing else.
template <bool DRAW>
AVX512_CODE uint64_t next_state_runs(const uint64_t* now, uint64_t* next, const GroupRun* runs, int run_count,
                                     uint8_t* picture, uint8_t colour, uint32_t* births, uint32_t* deaths) {
    const __m512i colours = _mm512_set1_epi8(static_cast<char>(colour));
    __m256i born_total = _mm256_setzero_si256();
    __m256i changed_total = _mm256_setzero_si256();
    uint64_t live_rows = 0;
    for (int i = 0; i < run_count; ++i) {
        const int first = runs[i].first;
        const int last = runs[i].last;
        GroupWalk walk = start_walk(now, first);
        // A row of the strips at a time, its five groups written out, so
        // that the loop's counting and the row's test come once a row.
        unsigned row_behind_changed = 0;  // the groups of the row before
        for (int row = first / ROW_WORDS; row < last / ROW_WORDS; ++row) {
            __m256i row_cells = _mm256_setzero_si256();
            unsigned row_changed = 0;
#pragma GCC unroll 5
            for (int g = 0; g < ROW_WORDS; ++g) {
                const int j = ROW_WORDS * row + g;
                __m256i cell;
                const __m256i n = walk_group(now, next, j, walk, cell);
                if constexpr (DRAW) {
                    const __m256i changed = _mm256_xor_si256(n, cell);
                    _mm256_store_si256(reinterpret_cast<__m256i*>(moved_plane + STRIPS * j), changed);
                    born_total = _mm256_add_epi64(born_total, _mm256_popcnt_epi64(_mm256_and_si256(changed, n)));
                    changed_total = _mm256_add_epi64(changed_total, _mm256_popcnt_epi64(changed));
                    row_changed |= unsigned{_mm256_testz_si256(changed, changed) == 0} << g;
                    row_cells = _mm256_or_si256(row_cells, n);
                }
            }
            if constexpr (DRAW) {
                live_rows |= uint64_t{_mm256_testz_si256(row_cells, row_cells) == 0} << row;
                draw_row(next, row - 1, row_behind_changed, picture, colours);  // nothing at the run's first row
                row_behind_changed = row_changed;
            }
        }
        if constexpr (DRAW) draw_row(next, last / ROW_WORDS - 1, row_behind_changed, picture, colours);
    }
    if constexpr (DRAW) add_counts(born_total, changed_total, births, deaths);
    return live_rows;
}

AVX512_CODE uint64_t next_state_drawn(const uint64_t* now, uint64_t* next, const GroupRun* runs, int run_count,
                                      uint8_t* picture, uint8_t colour, uint32_t* births, uint32_t* deaths) {
    return next_state_runs<true>(now, next, runs, run_count, picture, colour, births, deaths);
}

AVX512_CODE void next_state_bare(const uint64_t* now, uint64_t* next) {
    const GroupRun ring = {0, GROUPS};
    next_state_runs<false>(now, next, &ring, 1, nullptr, 0, nullptr, nullptr);
}

}  // namespace

// AVX2_STEP_KERNELS is constant-initialized, so its entries are there
// before this table is made.
const StepKernels AVX512_STEP_KERNELS = {
    "avx512",
    AVX2_STEP_KERNELS.next_state,
    next_state_bare,
    AVX2_STEP_KERNELS.flags_to_words,
    AVX2_STEP_KERNELS.draw_changes,
    AVX2_STEP_KERNELS.list_cells,
    AVX2_STEP_KERNELS.pack_cells,
    AVX2_STEP_KERNELS.unpack_cells,
    next_state_drawn,
};

#else

// Not an x86-64 processor: avx512_step_kernels_usable() is always false.
const StepKernels AVX512_STEP_KERNELS = PORTABLE_STEP_KERNELS;

#endif
