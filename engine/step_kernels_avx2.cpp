// SPDX-License-Identifier: MIT
// The step's inner loops with AVX2: a group of four words, 256 cells, per
// instruction.
//
// Every function here is compiled for AVX2, BMI1 and POPCNT by its own
// attribute, so the rest of the program stays plain x86-64; nothing here
// runs unless avx2_step_kernels_usable() said yes. The functions have
// internal linkage and call only intrinsics, so no copy of a shared inline
// function compiled for AVX2 can end up used by the portable code.
#include "engine/step_kernels.h"

#if defined(__x86_64__)

#include <cstring>

#include <immintrin.h>

#include "engine/group_sums_avx2.h"

#define AVX2_CODE __attribute__((target("avx2,bmi,popcnt")))

namespace {

// Bit k set for each word k of the group that is not zero.
AVX2_CODE inline uint32_t nonzero_words(__m256i v) {
    const __m256i zero = _mm256_cmpeq_epi64(v, _mm256_setzero_si256());
    return static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(zero))) ^ 0xFu;
}

template <bool WITH_FLAGS>
AVX2_CODE uint64_t next_state_runs(const uint64_t* now, uint64_t* next, const GroupRun* runs, int run_count,
                                   uint8_t* group_flags) {
    uint64_t live_rows = 0;
    for (int i = 0; i < run_count; ++i) {
        const int first = runs[i].first;
        const int last = runs[i].last;
        GroupWalk walk = start_walk(now, first);
        // The cells of the row of the strips so far, and its groups left.
        __m256i row_cells = _mm256_setzero_si256();
        int row = first / ROW_WORDS;
        int row_groups_left = ROW_WORDS;
        for (int j = first; j < last; ++j) {
            __m256i cell;
            const __m256i n = walk_group(now, next, j, walk, cell);
            if constexpr (WITH_FLAGS) {
                group_flags[j] = static_cast<uint8_t>(nonzero_words(_mm256_xor_si256(n, cell)));
                row_cells = _mm256_or_si256(row_cells, n);
                if (--row_groups_left == 0) {
                    live_rows |= uint64_t{_mm256_testz_si256(row_cells, row_cells) == 0} << row;
                    row_cells = _mm256_setzero_si256();
                    ++row;
                    row_groups_left = ROW_WORDS;
                }
            }
        }
    }
    return live_rows;
}

AVX2_CODE uint64_t next_state(const uint64_t* now, uint64_t* next, const GroupRun* runs, int run_count,
                              uint8_t* group_flags) {
    return next_state_runs<true>(now, next, runs, run_count, group_flags);
}

AVX2_CODE void next_state_bare(const uint64_t* now, uint64_t* next) {
    const GroupRun ring = {0, GROUPS};
    next_state_runs<false>(now, next, &ring, 1, nullptr);
}

// Bit `bit` of each of 32 flag bytes, as a 32-bit mask: shifted to the top
// of its byte (the bits shifted in from the byte below stay under it).
AVX2_CODE inline uint64_t flag_bits(__m256i flags, int bit) {
    const __m256i top = _mm256_sll_epi16(flags, _mm_cvtsi32_si128(7 - bit));
    return static_cast<uint32_t>(_mm256_movemask_epi8(top));
}

AVX2_CODE void flags_to_words(const uint8_t* flags, WordSet* words) {
    // 256 flag bytes: the 250 groups and six that are always 0.
    for (int part = 0; part < 4; ++part) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(flags + 64 * part));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(flags + 64 * part + 32));
        for (int k = 0; k < STRIPS; ++k) words->strips[k][part] = flag_bits(low, k) | (flag_bits(high, k) << 32);
    }
}

// The 32 bits of `bits` that `half` selects, as 32 bytes of 0xFF (bit set)
// or 0x00: each byte picks the byte of its bit, then tests its own bit.
AVX2_CODE inline __m256i bytes_of_bits(__m256i bits, __m256i half) {
    const __m256i bit_of_byte = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201u));
    const __m256i spread = _mm256_and_si256(_mm256_shuffle_epi8(bits, half), bit_of_byte);
    return _mm256_cmpeq_epi8(spread, bit_of_byte);
}

// The pixels of 32 cells, `alive` and `changed` holding 0xFF or 0x00 per
// cell for the next state and for a change: births take the colour,
// deaths 0, and the other pixels keep theirs.
AVX2_CODE inline void draw_32(uint8_t* pixels, __m256i alive, __m256i changed, __m256i colours) {
    __m256i* const pixels_at = reinterpret_cast<__m256i*>(pixels);
    const __m256i new_pixels = _mm256_and_si256(alive, colours);
    _mm256_storeu_si256(pixels_at, _mm256_blendv_epi8(_mm256_loadu_si256(pixels_at), new_pixels, changed));
}

// The loops below walk a WordSet strip by strip and bit by bit, so they
// visit its words in ascending order; written out rather than through a
// helper so that the compiler keeps all their state in registers.
AVX2_CODE void draw_changes(const uint64_t* now, const uint64_t* next, const WordSet* changed_words, uint8_t* picture,
                            uint8_t colour, uint32_t* births, uint32_t* deaths) {
    // The shuffle works within each 128-bit lane, and the word is in both:
    // the low half's bytes take bytes 0-1 and 2-3 of the word, the high half's 4-5 and 6-7.
    const __m256i low_half = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                              3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i high_half = _mm256_add_epi8(low_half, _mm256_set1_epi8(4));
    const __m256i colours = _mm256_set1_epi8(static_cast<char>(colour));
    uint64_t born_total = 0;
    uint64_t changed_total = 0;
    for (int k = 0; k < STRIPS; ++k) {
        for (int part = 0; part < 4; ++part) {
            // Word j of this part of the strip is at slot STRIPS * j of
            // these planes and at cell WORD_BITS * j of the picture: one
            // shift of j gives both offsets.
            const int first_word = GROUPS * k + WORD_BITS * part;
            const uint8_t* const now_part =
                reinterpret_cast<const uint8_t*>(now + STRIPS * WORD_BITS * part + k);
            const uint8_t* const next_part =
                reinterpret_cast<const uint8_t*>(next + STRIPS * WORD_BITS * part + k);
            uint8_t* const picture_part = picture + first_word * WORD_BITS;
            for (uint64_t words = changed_words->strips[k][part]; words != 0; words = _blsr_u64(words)) {
                const size_t at = _tzcnt_u64(words) * (STRIPS * sizeof(uint64_t));  // 32 j
                uint64_t n;
                uint64_t was;
                std::memcpy(&n, next_part + at, sizeof n);
                std::memcpy(&was, now_part + at, sizeof was);
                const uint64_t changed = n ^ was;
                born_total += _mm_popcnt_u64(changed & n);
                changed_total += _mm_popcnt_u64(changed);
                const __m256i n_bits = _mm256_set1_epi64x(static_cast<int64_t>(n));
                const __m256i changed_bits = _mm256_set1_epi64x(static_cast<int64_t>(changed));
                uint8_t* const pixels = picture_part + 2 * at;
                draw_32(pixels, bytes_of_bits(n_bits, low_half), bytes_of_bits(changed_bits, low_half), colours);
                draw_32(pixels + 32, bytes_of_bits(n_bits, high_half), bytes_of_bits(changed_bits, high_half), colours);
            }
        }
    }
    *births += static_cast<uint32_t>(born_total);
    *deaths += static_cast<uint32_t>(changed_total - born_total);
}

// What list_cells leaves for its second pass: the bits of a word beyond its
// first six, and where they go.
struct Rest {
    uint64_t bits;
    uint32_t base;
    uint32_t at;
};

// At most one per word.
Rest rests[FIELD_WORDS];

// A word's first six cells are listed whatever its count, so the loop has
// no branch that depends on the cells (a branch per word that the processor
// cannot predict costs more than the six stores). The list moves on by the
// true count; entries past it are scratch that the next word overwrites.
// Words with more than six cells note the rest, listed by a second pass
// into the room left for them.
AVX2_CODE uint32_t list_cells(const uint64_t* plane, const WordSet* words, uint16_t* out) {
    uint32_t listed = 0;
    uint32_t rest_count = 0;
    for (int k = 0; k < STRIPS; ++k) {
        for (int part = 0; part < 4; ++part) {
            for (uint64_t set = words->strips[k][part]; set != 0; set = _blsr_u64(set)) {
                const uint32_t j = static_cast<uint32_t>(part * WORD_BITS) + static_cast<uint32_t>(_tzcnt_u64(set));
                uint64_t bits = plane[STRIPS * j + static_cast<uint32_t>(k)];
                const uint32_t base = (static_cast<uint32_t>(GROUPS * k) + j) * WORD_BITS;
                const uint32_t count = static_cast<uint32_t>(_mm_popcnt_u64(bits));
                // volatile keeps the compiler from gathering the six stores
                // into one vector, which costs more than the stores.
                volatile uint16_t* const at = out + listed;
                for (int i = 0; i < 6; ++i) {
                    at[i] = static_cast<uint16_t>(base + static_cast<uint32_t>(_tzcnt_u64(bits)));
                    bits = _blsr_u64(bits);
                }
                rests[rest_count] = Rest{bits, base, listed + 6};
                rest_count += bits != 0 ? 1u : 0u;
                listed += count;
            }
        }
    }
    for (uint32_t i = 0; i < rest_count; ++i) {
        uint16_t* at = out + rests[i].at;
        for (uint64_t bits = rests[i].bits; bits != 0; bits = _blsr_u64(bits))
            *at++ = static_cast<uint16_t>(rests[i].base + static_cast<uint32_t>(_tzcnt_u64(bits)));
    }
    return listed;
}

// The top bit of each byte is what a byte mask collects.
AVX2_CODE uint32_t pack_cells(const uint8_t* cells, uint64_t* plane) {
    uint64_t population = 0;
    for (int k = 0; k < STRIPS; ++k)
        for (int j = 0; j < GROUPS; ++j) {
            const uint8_t* const bytes = cells + (GROUPS * k + j) * WORD_BITS;
            const uint32_t low =
                static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes))));
            const uint32_t high = static_cast<uint32_t>(
                _mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32))));
            const uint64_t bits = low | (uint64_t{high} << 32);
            plane[STRIPS * j + k] = bits;
            population += _mm_popcnt_u64(bits);
        }
    return static_cast<uint32_t>(population);
}

AVX2_CODE void unpack_cells(const uint64_t* plane, uint8_t* cells) {
    const __m256i low_half = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                              3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i high_half = _mm256_add_epi8(low_half, _mm256_set1_epi8(4));
    const __m256i alive_byte = _mm256_set1_epi8(static_cast<char>(0x80));
    for (int k = 0; k < STRIPS; ++k)
        for (int j = 0; j < GROUPS; ++j) {
            const __m256i bits = _mm256_set1_epi64x(static_cast<int64_t>(plane[STRIPS * j + k]));
            __m256i* const bytes = reinterpret_cast<__m256i*>(cells + (GROUPS * k + j) * WORD_BITS);
            _mm256_storeu_si256(bytes, _mm256_and_si256(bytes_of_bits(bits, low_half), alive_byte));
            _mm256_storeu_si256(bytes + 1, _mm256_and_si256(bytes_of_bits(bits, high_half), alive_byte));
        }
}

}  // namespace

const StepKernels AVX2_STEP_KERNELS = {
    "avx2", next_state, next_state_bare, flags_to_words, draw_changes, list_cells, pack_cells, unpack_cells, nullptr,
};

#else

// Not an x86-64 processor: avx2_step_kernels_usable() is always false.
const StepKernels AVX2_STEP_KERNELS = PORTABLE_STEP_KERNELS;

#endif
