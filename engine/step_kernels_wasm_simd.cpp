// SPDX-License-Identifier: MIT
// The step's inner loops with WebAssembly SIMD: half a group, two words and
// 128 cells, per instruction. Only the web build compiles for SIMD
// (-msimd128), and there these replace the portable set outright; the loops
// that do not decide the speed are the portable ones.
//
// next_state follows the AVX2 set: each group's row sums (left + self +
// right) are computed once, as the row below, and kept until they serve as
// the row above ten groups later.
#include "engine/step_kernels.h"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

namespace {

constexpr int UP_GROUPS = ROW_WORDS;  // the row above a group is five groups back
constexpr int HALVES = 2;             // vectors in a group
constexpr int HALF_WORDS = STRIPS / HALVES;

alignas(16) uint64_t triple_ones_plane[PLANE_WORDS];
alignas(16) uint64_t triple_twos_plane[PLANE_WORDS];
uint64_t* const triple_ones = triple_ones_plane + STRIPS * PAD_GROUPS;
uint64_t* const triple_twos = triple_twos_plane + STRIPS * PAD_GROUPS;

// Half h of group j: the words of strips 2 h and 2 h + 1.
inline v128_t load_half(const uint64_t* plane, int j, int h) {
    return wasm_v128_load(plane + STRIPS * j + HALF_WORDS * h);
}
inline void store_half(uint64_t* plane, int j, int h, v128_t v) {
    wasm_v128_store(plane + STRIPS * j + HALF_WORDS * h, v);
}

inline void row_sums(v128_t before, v128_t self, v128_t behind, v128_t& ones, v128_t& twos) {
    const v128_t left = wasm_v128_or(wasm_i64x2_shl(self, 1), wasm_u64x2_shr(before, 63));
    const v128_t right = wasm_v128_or(wasm_u64x2_shr(self, 1), wasm_i64x2_shl(behind, 63));
    const v128_t odd = wasm_v128_xor(left, right);
    ones = wasm_v128_xor(odd, self);
    twos = wasm_v128_or(wasm_v128_and(left, right), wasm_v128_and(odd, self));
}

// The Life rule from the row sums above (a), of the cell's own row without
// the cell (b) and below (c): the ones bit of the neighbour count and
// whether its twos count is exactly one (a count of 2 or 3).
inline v128_t next_cells(v128_t a1, v128_t a2, v128_t b1, v128_t b2, v128_t c1, v128_t c2, v128_t self) {
    const v128_t ab = wasm_v128_xor(a1, b1);
    const v128_t ones = wasm_v128_xor(ab, c1);
    const v128_t carry = wasm_v128_or(wasm_v128_and(a1, b1), wasm_v128_and(c1, ab));
    const v128_t p = wasm_v128_xor(a2, b2), q = wasm_v128_and(a2, b2);
    const v128_t r = wasm_v128_xor(c2, carry), s = wasm_v128_and(c2, carry);
    const v128_t one_two = wasm_v128_andnot(wasm_v128_xor(p, r), wasm_v128_or(q, s));
    return wasm_v128_and(one_two, wasm_v128_or(ones, self));
}

// Bit k set for each word k of the half that is not zero.
inline uint32_t nonzero_words(v128_t v) {
    return (wasm_i64x2_bitmask(wasm_i64x2_eq(v, wasm_i64x2_splat(0)))) ^ 3u;
}

template <bool WITH_FLAGS>
uint64_t next_state_runs(const uint64_t* now, uint64_t* next, const GroupRun* runs, int run_count,
                         uint8_t* group_flags) {
    uint64_t live_rows = 0;
    for (int i = 0; i < run_count; ++i) {
        const int first = runs[i].first;
        const int last = runs[i].last;
        // The rows above the first groups, and their own rows.
        for (int j = first - UP_GROUPS; j < first + UP_GROUPS; ++j)
            for (int h = 0; h < HALVES; ++h) {
                v128_t ones, twos;
                row_sums(load_half(now, j - 1, h), load_half(now, j, h), load_half(now, j + 1, h), ones, twos);
                store_half(triple_ones, j, h, ones);
                store_half(triple_twos, j, h, twos);
            }
        v128_t before[HALVES], self[HALVES];
        for (int h = 0; h < HALVES; ++h) {
            before[h] = load_half(now, first + UP_GROUPS - 1, h);
            self[h] = load_half(now, first + UP_GROUPS, h);
        }
        v128_t row_cells = wasm_i64x2_splat(0);
        int row = first / ROW_WORDS;
        int row_groups_left = ROW_WORDS;
        for (int j = first; j < last; ++j) {
            uint32_t changed = 0;
            for (int h = 0; h < HALVES; ++h) {
                const v128_t behind = load_half(now, j + UP_GROUPS + 1, h);
                v128_t c1, c2;
                row_sums(before[h], self[h], behind, c1, c2);
                store_half(triple_ones, j + UP_GROUPS, h, c1);
                store_half(triple_twos, j + UP_GROUPS, h, c2);
                before[h] = self[h];
                self[h] = behind;

                // A cell's own row without it: left + right = ones ^ cell,
                // and the twos lose the cell's carry.
                const v128_t cell = load_half(now, j, h);
                const v128_t b1 = wasm_v128_xor(load_half(triple_ones, j, h), cell);
                const v128_t b2 = wasm_v128_andnot(load_half(triple_twos, j, h), wasm_v128_and(b1, cell));
                const v128_t n = next_cells(load_half(triple_ones, j - UP_GROUPS, h),
                                            load_half(triple_twos, j - UP_GROUPS, h), b1, b2, c1, c2, cell);
                store_half(next, j, h, n);
                if constexpr (WITH_FLAGS) {
                    changed |= nonzero_words(wasm_v128_xor(n, cell)) << (HALF_WORDS * h);
                    row_cells = wasm_v128_or(row_cells, n);
                }
            }
            if constexpr (WITH_FLAGS) {
                group_flags[j] = static_cast<uint8_t>(changed);
                if (--row_groups_left == 0) {
                    live_rows |= uint64_t{wasm_v128_any_true(row_cells)} << row;
                    row_cells = wasm_i64x2_splat(0);
                    ++row;
                    row_groups_left = ROW_WORDS;
                }
            }
        }
    }
    return live_rows;
}

uint64_t next_state(const uint64_t* now, uint64_t* next, const GroupRun* runs, int run_count, uint8_t* group_flags) {
    return next_state_runs<true>(now, next, runs, run_count, group_flags);
}

void next_state_bare(const uint64_t* now, uint64_t* next) {
    const GroupRun ring = {0, GROUPS};
    next_state_runs<false>(now, next, &ring, 1, nullptr);
}

// Bit k of 256 flag bytes, 16 at a time: shifted to the top of each byte,
// which is what a byte mask collects.
void flags_to_words(const uint8_t* flags, WordSet* words) {
    for (int part = 0; part < 4; ++part) {
        uint64_t bits[STRIPS] = {};
        for (int quarter = 0; quarter < 4; ++quarter) {
            const v128_t chunk = wasm_v128_load(flags + 64 * part + 16 * quarter);
            for (int k = 0; k < STRIPS; ++k)
                bits[k] |= uint64_t{wasm_i8x16_bitmask(wasm_i8x16_shl(chunk, 7 - k))} << (16 * quarter);
        }
        for (int k = 0; k < STRIPS; ++k) words->strips[k][part] = bits[k];
    }
}

// The 16 bits of `bits` (a word in both lanes) that `quarter` selects, as
// 16 bytes of 0xFF (bit set) or 0x00: each byte picks the byte of its bit,
// then tests its own bit.
inline v128_t bytes_of_bits(v128_t bits, v128_t quarter) {
    const v128_t bit_of_byte = wasm_i64x2_splat(static_cast<int64_t>(0x8040201008040201u));
    return wasm_i8x16_eq(wasm_v128_and(wasm_i8x16_swizzle(bits, quarter), bit_of_byte), bit_of_byte);
}

void draw_changes(const uint64_t* now, const uint64_t* next, const WordSet* changed_words, uint8_t* picture,
                  uint8_t colour, uint32_t* births, uint32_t* deaths) {
    const v128_t colours = wasm_i8x16_splat(static_cast<int8_t>(colour));
    v128_t quarters[4];
    for (int q = 0; q < 4; ++q) {
        const int8_t a = static_cast<int8_t>(2 * q), b = static_cast<int8_t>(2 * q + 1);
        quarters[q] = wasm_i8x16_make(a, a, a, a, a, a, a, a, b, b, b, b, b, b, b, b);
    }
    uint32_t born_total = 0;
    uint32_t changed_total = 0;
    for (int k = 0; k < STRIPS; ++k)
        for (int part = 0; part < 4; ++part)
            for (uint64_t words = changed_words->strips[k][part]; words != 0; words &= words - 1) {
                const int j = part * WORD_BITS + __builtin_ctzll(words);
                const int s = STRIPS * j + k;
                const uint64_t n = next[s];
                const uint64_t changed = n ^ now[s];
                born_total += static_cast<uint32_t>(__builtin_popcountll(changed & n));
                changed_total += static_cast<uint32_t>(__builtin_popcountll(changed));
                const v128_t n_bits = wasm_i64x2_splat(static_cast<int64_t>(n));
                const v128_t changed_bits = wasm_i64x2_splat(static_cast<int64_t>(changed));
                const int offset = (GROUPS * k + j) * WORD_BITS;
                // The pixels change only where a cell did.
                for (int q = 0; q < 4; ++q) {
                    // A quarter with no changed cell keeps its pixels; the
                    // spread of its bits costs more than the test.
                    if (((changed >> (16 * q)) & 0xFFFF) == 0) continue;
                    const v128_t alive = bytes_of_bits(n_bits, quarters[q]);
                    const v128_t touched = bytes_of_bits(changed_bits, quarters[q]);
                    uint8_t* const pixels = picture + offset + 16 * q;
                    wasm_v128_store(pixels, wasm_v128_bitselect(wasm_v128_and(alive, colours), wasm_v128_load(pixels),
                                                                touched));
                }
            }
    *births += born_total;
    *deaths += changed_total - born_total;
}

// The top bit of each byte is what a byte mask collects.
uint32_t pack_cells(const uint8_t* cells, uint64_t* plane) {
    uint32_t population = 0;
    for (int k = 0; k < STRIPS; ++k)
        for (int j = 0; j < GROUPS; ++j) {
            const uint8_t* const bytes = cells + (GROUPS * k + j) * WORD_BITS;
            uint64_t bits = 0;
            for (int q = 0; q < 4; ++q)
                bits |= uint64_t{wasm_i8x16_bitmask(wasm_v128_load(bytes + 16 * q))} << (16 * q);
            plane[STRIPS * j + k] = bits;
            population += static_cast<uint32_t>(__builtin_popcountll(bits));
        }
    return population;
}

}  // namespace

// PORTABLE_STEP_KERNELS is constant-initialized, so its entries are there
// before this table is made.
const StepKernels WASM_SIMD_STEP_KERNELS = {
    "wasm-simd", next_state, next_state_bare, flags_to_words, draw_changes, PORTABLE_STEP_KERNELS.list_cells,
    pack_cells, PORTABLE_STEP_KERNELS.unpack_cells, nullptr,
};

#endif
