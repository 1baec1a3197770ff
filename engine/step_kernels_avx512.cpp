// SPDX-License-Identifier: MIT
// The AVX2 set with one loop replaced for processors that also have
// AVX-512 (F, BW, VL and VPOPCNTDQ): writing the changed cells.
//
// With AVX2 each changed word costs two spreads of 64 bits into 64 bytes
// (a shuffle, a mask and a compare per 32 bytes) before its bytes can be
// blended, and that is most of the step. AVX-512 takes the 64 bits as a
// mask register as they are: a word's births and deaths are one masked
// store of 64 bytes, and no pixel is written where a cell did not change.
// So the loop goes group by group, four words at once, without asking which
// of them changed. The next state is the AVX2 set's, so both sets compute
// the same plane in the same time.
//
// As in the AVX2 file, every function here is compiled for its processor by
// its own attribute and has internal linkage; nothing here runs unless
// avx512_step_kernels_usable() said yes.
#include "engine/step_kernels.h"

#include <cstddef>

#if defined(__x86_64__)

#include <immintrin.h>

#define AVX512_CODE __attribute__((target("avx2,bmi,popcnt,avx512f,avx512bw,avx512vl,avx512vpopcntdq")))

namespace {

constexpr size_t STRIP_BYTES = GROUPS * WORD_BITS;  // cells of a strip

// The words of group j that changed, drawn: for each, the pixels (colour or
// 0) of its cells that changed, and nothing else. Returns the changed cells
// and, in `born`, the births, per word.
AVX512_CODE inline __m256i draw_group(const uint64_t* now, const uint64_t* next, size_t j, uint8_t* picture,
                                      __m512i colours, __m256i& born) {
    const uint64_t* const now_group = now + STRIPS * j;
    const uint64_t* const next_group = next + STRIPS * j;
    const __m256i n = _mm256_load_si256(reinterpret_cast<const __m256i*>(next_group));
    const __m256i changed = _mm256_xor_si256(n, _mm256_load_si256(reinterpret_cast<const __m256i*>(now_group)));
    born = _mm256_and_si256(changed, n);
    // Word k of the group is word 250 k + j: its cells lie a strip apart.
    uint8_t* const picture_group = picture + WORD_BITS * j;
    for (size_t k = 0; k < STRIPS; ++k) {
        const __mmask64 alive = _cvtu64_mask64(next_group[k]);
        const __mmask64 moved = _kxor_mask64(alive, _cvtu64_mask64(now_group[k]));
        _mm512_mask_storeu_epi8(picture_group + STRIP_BYTES * k, moved, _mm512_maskz_mov_epi8(alive, colours));
    }
    return changed;
}

// The groups that hold a word of `changed_words`, walked in ascending
// order. Their other words are unchanged, so they draw nothing.
AVX512_CODE void draw_changes(const uint64_t* now, const uint64_t* next, const WordSet* changed_words, uint8_t* picture,
                              uint8_t colour, uint32_t* births, uint32_t* deaths) {
    const __m512i colours = _mm512_set1_epi8(static_cast<char>(colour));
    __m256i born_total = _mm256_setzero_si256();
    __m256i changed_total = _mm256_setzero_si256();
    for (int part = 0; part < 4; ++part) {
        uint64_t groups = 0;
        for (int k = 0; k < STRIPS; ++k) groups |= changed_words->strips[k][part];
        for (; groups != 0; groups = _blsr_u64(groups)) {
            const size_t j = static_cast<size_t>(part * WORD_BITS) + _tzcnt_u64(groups);
            __m256i born;
            const __m256i changed = draw_group(now, next, j, picture, colours, born);
            born_total = _mm256_add_epi64(born_total, _mm256_popcnt_epi64(born));
            changed_total = _mm256_add_epi64(changed_total, _mm256_popcnt_epi64(changed));
        }
    }
    alignas(32) uint64_t born_words[STRIPS], changed_words_count[STRIPS];
    _mm256_store_si256(reinterpret_cast<__m256i*>(born_words), born_total);
    _mm256_store_si256(reinterpret_cast<__m256i*>(changed_words_count), changed_total);
    uint64_t born_sum = 0, changed_sum = 0;
    for (int k = 0; k < STRIPS; ++k) {
        born_sum += born_words[k];
        changed_sum += changed_words_count[k];
    }
    *births += static_cast<uint32_t>(born_sum);
    *deaths += static_cast<uint32_t>(changed_sum - born_sum);
}

}  // namespace

// AVX2_STEP_KERNELS is constant-initialized, so its entries are there
// before this table is made.
const StepKernels AVX512_STEP_KERNELS = {
    "avx512",
    AVX2_STEP_KERNELS.next_state,
    AVX2_STEP_KERNELS.next_state_bare,
    AVX2_STEP_KERNELS.flags_to_words,
    draw_changes,
    AVX2_STEP_KERNELS.list_cells,
    AVX2_STEP_KERNELS.pack_cells,
    AVX2_STEP_KERNELS.unpack_cells,
};

#else

// Not an x86-64 processor: avx512_step_kernels_usable() is always false.
const StepKernels AVX512_STEP_KERNELS = PORTABLE_STEP_KERNELS;

#endif
