// SPDX-License-Identifier: MIT
// The next state's arithmetic on a group of four words (256 cells) with
// AVX2, shared by the AVX2 and the AVX-512 kernel sets: loading and storing
// a group of a strip-interleaved plane, a group's row sums, the Life rule
// from the sums of the rows above, below and its own, and the walk over a
// run of groups that computes each row's sums once.
//
// Included only by those two files, inside their #if defined(__x86_64__):
// every function is compiled for AVX2 by its own attribute and has internal
// linkage, so each including file gets its own copy and no copy compiled
// for AVX2 can end up used by the portable code. The AVX-512 set's
// functions may inline them, as their processor has AVX2 too.
#pragma once

#include <cstdint>

#include <immintrin.h>

#include "engine/packed_ring.h"

#define GROUP_SUMS_CODE __attribute__((target("avx2,bmi,popcnt")))

namespace {

GROUP_SUMS_CODE inline __m256i load_group(const uint64_t* plane, int j) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(plane + STRIPS * j));
}
GROUP_SUMS_CODE inline void store_group(uint64_t* plane, int j, __m256i v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(plane + STRIPS * j), v);
}

// The row sums of a group with its left and right neighbour cells, shifted
// in from the groups before and behind it.
GROUP_SUMS_CODE inline void row_sums(__m256i before, __m256i self, __m256i behind, __m256i& ones, __m256i& twos) {
    const __m256i left = _mm256_or_si256(_mm256_slli_epi64(self, 1), _mm256_srli_epi64(before, 63));
    const __m256i right = _mm256_or_si256(_mm256_srli_epi64(self, 1), _mm256_slli_epi64(behind, 63));
    const __m256i odd = _mm256_xor_si256(left, right);
    ones = _mm256_xor_si256(odd, self);
    twos = _mm256_or_si256(_mm256_and_si256(left, right), _mm256_and_si256(odd, self));
}

// The Life rule for a group from the row sums above (a) and below (c), the
// sums of its own row without the cell itself (b) and the cell itself. Only
// the ones bit of the neighbour count and whether its twos count is exactly
// one (a count of 2 or 3) matter, so the adder stops there.
GROUP_SUMS_CODE inline __m256i next_cells(__m256i a1, __m256i a2, __m256i b1, __m256i b2, __m256i c1, __m256i c2,
                                          __m256i self) {
    const __m256i ab = _mm256_xor_si256(a1, b1);
    const __m256i ones = _mm256_xor_si256(ab, c1);
    const __m256i carry = _mm256_or_si256(_mm256_and_si256(a1, b1), _mm256_and_si256(c1, ab));
    const __m256i p = _mm256_xor_si256(a2, b2), q = _mm256_and_si256(a2, b2);
    const __m256i r = _mm256_xor_si256(c2, carry), s = _mm256_and_si256(c2, carry);
    const __m256i one_two = _mm256_andnot_si256(_mm256_or_si256(q, s), _mm256_xor_si256(p, r));
    return _mm256_and_si256(one_two, _mm256_or_si256(ones, self));
}

constexpr int UP_GROUPS = ROW_WORDS;  // the row above a group is five groups back

// The sums of each group's rows of three cells (left + self + right), kept
// from the moment the walk computes them as the row below one group until
// it needs them again as the row above another, ten groups later:
// triple_ones + 2 * triple_twos. Each is read back at exactly the address
// and size it was stored with, which the processor forwards at once. Each
// including file has its own.
alignas(32) uint64_t triple_ones_plane[PLANE_WORDS];
alignas(32) uint64_t triple_twos_plane[PLANE_WORDS];
uint64_t* const triple_ones = triple_ones_plane + STRIPS * PAD_GROUPS;
uint64_t* const triple_twos = triple_twos_plane + STRIPS * PAD_GROUPS;

// Where the walk of a run of groups stands: each step adds the row sums
// five groups ahead (the row below) from two groups kept here and one new
// load.
struct GroupWalk {
    __m256i before;
    __m256i self;
};

// The row sums of the rows above a run's first groups, and of their own
// rows; the walk then starts at group `first`.
GROUP_SUMS_CODE inline GroupWalk start_walk(const uint64_t* now, int first) {
    for (int j = first - UP_GROUPS; j < first + UP_GROUPS; ++j) {
        __m256i ones, twos;
        row_sums(load_group(now, j - 1), load_group(now, j), load_group(now, j + 1), ones, twos);
        store_group(triple_ones, j, ones);
        store_group(triple_twos, j, twos);
    }
    return GroupWalk{load_group(now, first + UP_GROUPS - 1), load_group(now, first + UP_GROUPS)};
}

// The next state of group j, the walk's next group, stored into `next`;
// `cell` is given the group's present state.
GROUP_SUMS_CODE inline __m256i walk_group(const uint64_t* now, uint64_t* next, int j, GroupWalk& walk, __m256i& cell) {
    const __m256i behind = load_group(now, j + UP_GROUPS + 1);
    __m256i c1, c2;
    row_sums(walk.before, walk.self, behind, c1, c2);
    store_group(triple_ones, j + UP_GROUPS, c1);
    store_group(triple_twos, j + UP_GROUPS, c2);
    walk.before = walk.self;
    walk.self = behind;
    // The sums of a cell's own row without the cell itself follow from its
    // row of three: left + right = ones ^ cell, and the twos lose the
    // cell's carry.
    cell = load_group(now, j);
    const __m256i b1 = _mm256_xor_si256(load_group(triple_ones, j), cell);
    const __m256i b2 = _mm256_andnot_si256(_mm256_and_si256(b1, cell), load_group(triple_twos, j));
    const __m256i n =
        next_cells(load_group(triple_ones, j - UP_GROUPS), load_group(triple_twos, j - UP_GROUPS), b1, b2, c1, c2, cell);
    store_group(next, j, n);
    return n;
}

}  // namespace
