// SPDX-License-Identifier: MIT
// The next state's arithmetic on a group of four words (256 cells) with
// AVX2, shared by the AVX2 and the AVX-512 kernel sets: loading and storing
// a group of a strip-interleaved plane, a group's row sums, and the Life
// rule from the sums of the rows above, below and its own.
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

}  // namespace
