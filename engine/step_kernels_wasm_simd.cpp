// SPDX-License-Identifier: MIT
// The step's inner loops with WebAssembly SIMD: half a group, two words and
// 128 cells, per instruction. Only the web build compiles for SIMD
// (-msimd128), and there these replace the portable set outright; the loops
// that do not decide the speed are the portable ones.
//
// next_state computes the rule as the AVX2 set does, from the sums of the
// rows above and below (left + self + right) and of the cell's own row
// (left + right), but walks the groups down the columns of the strips, so
// that each row's sums are computed once and kept in registers until they
// have served as the row below, the own row and the row above; the flags
// follow in a pass of their own.
//
// The set has no next_state_drawn: drawing each half-group inside the walk,
// or inside the flags' pass, measured slower in Chromium than the separate
// draw over the changed words, whose walk over the word set takes no
// branch that is guessed wrong often.
#include "engine/step_kernels.h"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

namespace {

constexpr int UP_GROUPS = ROW_WORDS;  // the row above a group is five groups back
constexpr int HALVES = 2;             // vectors in a group
constexpr int HALF_WORDS = STRIPS / HALVES;

// Half h of group j: the words of strips 2 h and 2 h + 1.
inline v128_t load_half(const uint64_t* plane, int j, int h) {
    return wasm_v128_load(plane + STRIPS * j + HALF_WORDS * h);
}

// The sums of a row of half-groups: left + right as pair_ones + 2
// pair_twos (a cell's own row, which leaves the cell out), and left + self
// + right as ones + 2 twos (the rows above and below).
struct RowSums {
    v128_t pair_ones, pair_twos, ones, twos;
};

inline RowSums row_sums(v128_t before, v128_t self, v128_t behind) {
    const v128_t left = wasm_v128_or(wasm_i64x2_shl(self, 1), wasm_u64x2_shr(before, 63));
    const v128_t right = wasm_v128_or(wasm_u64x2_shr(self, 1), wasm_i64x2_shl(behind, 63));
    const v128_t odd = wasm_v128_xor(left, right);
    const v128_t both = wasm_v128_and(left, right);
    return RowSums{odd, both, wasm_v128_xor(odd, self), wasm_v128_or(both, wasm_v128_and(odd, self))};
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

// The next state of the runs, walked column by column (group j, j + 5,
// j + 10, ... of a run), one half of the groups at a time: the sums of the
// row above and of the group's own row are those of the two groups before
// in the walk, so they stay in registers, and a half costs three loads of
// the present plane and one store.
void walk_runs(const uint64_t* now, uint64_t* next, const GroupRun* runs, int run_count) {
    for (int i = 0; i < run_count; ++i) {
        const int first_row = runs[i].first / ROW_WORDS;
        const int last_row = runs[i].last / ROW_WORDS;
        for (int h = 0; h < HALVES; ++h)
            for (int column = 0; column < ROW_WORDS; ++column) {
                const int first = ROW_WORDS * first_row + column;
                RowSums above = row_sums(load_half(now, first - UP_GROUPS - 1, h), load_half(now, first - UP_GROUPS, h),
                                         load_half(now, first - UP_GROUPS + 1, h));
                v128_t cell = load_half(now, first, h);
                RowSums own = row_sums(load_half(now, first - 1, h), cell, load_half(now, first + 1, h));
                // Pointers that step down the column, as the loop's
                // addresses are not strength-reduced in this build.
                const uint64_t* below_half = now + STRIPS * (first + UP_GROUPS) + HALF_WORDS * h;
                uint64_t* out = next + STRIPS * first + HALF_WORDS * h;
                uint64_t* const end = next + STRIPS * ROW_WORDS * last_row + HALF_WORDS * h;
                for (; out < end; out += STRIPS * UP_GROUPS, below_half += STRIPS * UP_GROUPS) {
                    const v128_t below_cell = wasm_v128_load(below_half);
                    const RowSums below =
                        row_sums(wasm_v128_load(below_half - STRIPS), below_cell, wasm_v128_load(below_half + STRIPS));
                    wasm_v128_store(out, next_cells(above.ones, above.twos, own.pair_ones, own.pair_twos, below.ones,
                                                    below.twos, cell));
                    above = own;
                    own = below;
                    cell = below_cell;
                }
            }
    }
}

// Bit k set for each word k of a group (its halves) that is zero.
inline uint32_t zero_words(v128_t half0, v128_t half1) {
    const v128_t zero = wasm_i64x2_splat(0);
    return wasm_i32x4_bitmask(wasm_i32x4_shuffle(wasm_i64x2_eq(half0, zero), wasm_i64x2_eq(half1, zero), 0, 2, 4, 6));
}

uint64_t next_state(const uint64_t* now, uint64_t* next, const GroupRun* runs, int run_count, uint8_t* group_flags) {
    walk_runs(now, next, runs, run_count);
    // The flags and the live rows in a pass of their own, row by row: in
    // the walk they cost more, as it has no registers to spare.
    uint64_t live_rows = 0;
    for (int i = 0; i < run_count; ++i)
        for (int row = runs[i].first / ROW_WORDS; row < runs[i].last / ROW_WORDS; ++row) {
            const int first = ROW_WORDS * row;
            const uint64_t* n = next + STRIPS * first;
            const uint64_t* c = now + STRIPS * first;
            v128_t cells = wasm_i64x2_splat(0);
            for (uint8_t *flag = group_flags + first, *const end = flag + ROW_WORDS; flag < end;
                 ++flag, n += STRIPS, c += STRIPS) {
                const v128_t n0 = wasm_v128_load(n), n1 = wasm_v128_load(n + HALF_WORDS);
                cells = wasm_v128_or(cells, wasm_v128_or(n0, n1));
                const v128_t changed0 = wasm_v128_xor(n0, wasm_v128_load(c));
                const v128_t changed1 = wasm_v128_xor(n1, wasm_v128_load(c + HALF_WORDS));
                *flag = static_cast<uint8_t>(zero_words(changed0, changed1) ^ 15u);
            }
            live_rows |= uint64_t{wasm_v128_any_true(cells)} << row;
        }
    return live_rows;
}

void next_state_bare(const uint64_t* now, uint64_t* next) {
    const GroupRun ring = {0, GROUPS};
    walk_runs(now, next, &ring, 1);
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

// Bytes of 0x00 where the 16 bits of `bits` (a word in both lanes) that
// `quarter` selects are set, 0xFF where they are clear: each byte picks the
// byte of its bit, then tests its own bit.
inline v128_t bytes_of_clear_bits(v128_t bits, v128_t quarter) {
    const v128_t bit_of_byte = wasm_i64x2_splat(static_cast<int64_t>(0x8040201008040201u));
    return wasm_i8x16_eq(wasm_v128_and(wasm_i8x16_swizzle(bits, quarter), bit_of_byte), wasm_i64x2_splat(0));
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
        for (int part = 0; part < 4; ++part) {
            const int first = part * WORD_BITS;
            const uint64_t* const next_part = next + STRIPS * first + k;
            const uint64_t* const now_part = now + STRIPS * first + k;
            uint8_t* const picture_part = picture + (GROUPS * k + first) * WORD_BITS;
            for (uint64_t words = changed_words->strips[k][part]; words != 0; words &= words - 1) {
                const int j = __builtin_ctzll(words);
                const uint64_t n = next_part[STRIPS * j];
                const uint64_t changed = n ^ now_part[STRIPS * j];
                born_total += static_cast<uint32_t>(__builtin_popcountll(changed & n));
                changed_total += static_cast<uint32_t>(__builtin_popcountll(changed));
                const v128_t born_bits = wasm_i64x2_splat(static_cast<int64_t>(changed & n));
                const v128_t changed_bits = wasm_i64x2_splat(static_cast<int64_t>(changed));
                uint8_t* const word_pixels = picture_part + j * WORD_BITS;
                // The pixels change only where a cell did.
                for (int q = 0; q < 4; ++q) {
                    // A quarter with no changed cell keeps its pixels; the
                    // spread of its bits costs more than the test.
                    if (((changed >> (16 * q)) & 0xFFFF) == 0) continue;
                    // Unchanged pixels keep their value, changed ones are
                    // cleared and births get the colour: a minimum, a
                    // saturated subtraction and an or, where a select
                    // would take V8 three instructions and the mask of the
                    // live cells one more.
                    const v128_t unborn = bytes_of_clear_bits(born_bits, quarters[q]);
                    const v128_t untouched = bytes_of_clear_bits(changed_bits, quarters[q]);
                    uint8_t* const pixels = word_pixels + 16 * q;
                    wasm_v128_store(pixels, wasm_v128_or(wasm_u8x16_min(wasm_v128_load(pixels), untouched),
                                                         wasm_u8x16_sub_sat(colours, unborn)));
                }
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
