// SPDX-License-Identifier: MIT
// The step's inner loops in plain 64-bit integer code: one word, 64 cells,
// at a time. Runs on any processor; the AVX2 set does a group of four words
// at a time.
#include <cstring>

#include "engine/step_kernels.h"

namespace {

// Neighbouring words in the strip layout: the word left of a slot is one
// group back, the word above five groups back.
constexpr int LEFT = STRIPS;
constexpr int UP = ROW_WORDS * STRIPS;

// Bit i of the result is the cell left of bit i (offset - 1), across the
// boundary with the word before.
inline uint64_t left_cells(const uint64_t* plane, int s) { return (plane[s] << 1) | (plane[s - LEFT] >> 63); }
inline uint64_t right_cells(const uint64_t* plane, int s) { return (plane[s] >> 1) | (plane[s + LEFT] << 63); }

// The Life rule for 64 cells at once. The eight neighbours are added as
// bit-sliced numbers: each row of three (above, below) gives a two-bit sum,
// the middle row's two outer cells another; the rule needs only the ones
// bit of the total and whether its twos count is exactly one (a total of 2
// or 3), so the adder stops there.
inline uint64_t next_word(const uint64_t* plane, int s) {
    const uint64_t above_l = left_cells(plane, s - UP), above = plane[s - UP], above_r = right_cells(plane, s - UP);
    const uint64_t below_l = left_cells(plane, s + UP), below = plane[s + UP], below_r = right_cells(plane, s + UP);
    const uint64_t mid_l = left_cells(plane, s), mid_r = right_cells(plane, s), self = plane[s];

    // Ones and twos of each row: a1 + 2 a2 = above_l + above + above_r, ...
    const uint64_t a_odd = above_l ^ above_r;
    const uint64_t a1 = a_odd ^ above, a2 = (above_l & above_r) | (a_odd & above);
    const uint64_t c_odd = below_l ^ below_r;
    const uint64_t c1 = c_odd ^ below, c2 = (below_l & below_r) | (c_odd & below);
    const uint64_t b1 = mid_l ^ mid_r, b2 = mid_l & mid_r;

    // total = ones + 2 * (a2 + b2 + c2 + carry of the ones)
    const uint64_t ab = a1 ^ b1;
    const uint64_t ones = ab ^ c1;
    const uint64_t carry = (a1 & b1) | (c1 & ab);
    const uint64_t p = a2 ^ b2, q = a2 & b2, r = c2 ^ carry, s2 = c2 & carry;
    const uint64_t one_two = (p ^ r) & ~(q | s2);  // exactly one of the four twos
    return one_two & (ones | self);                // 3, or 2 on a live cell
}

uint64_t next_state(const uint64_t* now, uint64_t* next, const GroupRun* runs, int run_count, uint8_t* group_flags) {
    uint64_t live_rows = 0;
    for (int i = 0; i < run_count; ++i) {
        for (int row = runs[i].first / ROW_WORDS; row < runs[i].last / ROW_WORDS; ++row) {
            uint64_t row_cells = 0;
            for (int j = ROW_WORDS * row; j < ROW_WORDS * (row + 1); ++j) {
                uint32_t changed = 0;
                for (int k = 0; k < STRIPS; ++k) {
                    const int s = STRIPS * j + k;
                    const uint64_t n = next_word(now, s);
                    next[s] = n;
                    row_cells |= n;
                    changed |= (n != now[s] ? 1u : 0u) << k;
                }
                group_flags[j] = static_cast<uint8_t>(changed);
            }
            live_rows |= uint64_t{row_cells != 0} << row;
        }
    }
    return live_rows;
}

void next_state_bare(const uint64_t* now, uint64_t* next) {
    for (int s = 0; s < FIELD_WORDS; ++s) next[s] = next_word(now, s);
}

void flags_to_words(const uint8_t* flags, WordSet* words) {
    std::memset(words, 0, sizeof *words);
    for (int j = 0; j < GROUPS; ++j)
        for (int k = 0; k < STRIPS; ++k)
            words->strips[k][j / WORD_BITS] |= uint64_t{(flags[j] >> k) & 1u} << (j % WORD_BITS);
}

// Calls visit(word, slot) for every word of the set, in ascending order.
template <typename Visit>
inline void for_each_word(const WordSet* set, Visit&& visit) {
    for (int k = 0; k < STRIPS; ++k)
        for (int part = 0; part < 4; ++part)
            for (uint64_t bits = set->strips[k][part]; bits != 0; bits &= bits - 1) {
                const int j = part * WORD_BITS + __builtin_ctzll(bits);
                visit(static_cast<uint32_t>(GROUPS * k + j), STRIPS * j + k);
            }
}

// Each bit of a byte spread to a whole byte: 0xFF where the bit is set.
constexpr auto BYTE_MASKS = [] {
    struct Table {
        uint64_t mask[256];
    } table{};
    for (int value = 0; value < 256; ++value)
        for (int bit = 0; bit < 8; ++bit)
            if ((value >> bit) & 1) table.mask[value] |= uint64_t{0xFF} << (8 * bit);
    return table;
}();

constexpr uint64_t EVERY_BYTE = 0x0101010101010101u;

int count_bits(uint64_t bits) {
    int count = 0;
    for (; bits != 0; bits &= bits - 1) ++count;
    return count;
}

void draw_changes(const uint64_t* now, const uint64_t* next, const WordSet* changed_words, uint8_t* picture,
                  uint8_t colour, uint32_t* births, uint32_t* deaths) {
    const uint64_t colours = EVERY_BYTE * colour;
    uint32_t born_total = 0;
    uint32_t died_total = 0;
    for_each_word(changed_words, [&](uint32_t w, int s) {
        const uint64_t n = next[s];
        const uint64_t changed = n ^ now[s];
        born_total += static_cast<uint32_t>(count_bits(changed & n));
        died_total += static_cast<uint32_t>(count_bits(changed & ~n));
        // Eight cells at a time: their pixels change only where they did.
        for (int part = 0; part < 8; ++part) {
            const uint64_t alive = BYTE_MASKS.mask[(n >> (8 * part)) & 0xFF];
            const uint64_t touched = BYTE_MASKS.mask[(changed >> (8 * part)) & 0xFF];
            const uint32_t offset = w * WORD_BITS + static_cast<uint32_t>(8 * part);
            uint64_t pixels;
            std::memcpy(&pixels, picture + offset, 8);
            pixels = (pixels & ~touched) | (alive & colours & touched);
            std::memcpy(picture + offset, &pixels, 8);
        }
    });
    *births += born_total;
    *deaths += died_total;
}

uint32_t list_bits(uint64_t bits, uint32_t base, uint16_t* out) {
    uint32_t count = 0;
    for (; bits != 0; bits &= bits - 1)
        out[count++] = static_cast<uint16_t>(base + static_cast<uint32_t>(__builtin_ctzll(bits)));
    return count;
}

uint32_t list_cells(const uint64_t* plane, const WordSet* words, uint16_t* out) {
    uint32_t listed = 0;
    for_each_word(words, [&](uint32_t w, int s) { listed += list_bits(plane[s], w * WORD_BITS, out + listed); });
    return listed;
}

uint32_t pack_cells(const uint8_t* cells, uint64_t* plane) {
    uint32_t population = 0;
    for (int k = 0; k < STRIPS; ++k)
        for (int j = 0; j < GROUPS; ++j) {
            const uint8_t* const bytes = cells + (GROUPS * k + j) * WORD_BITS;
            uint64_t bits = 0;
            for (int bit = 0; bit < WORD_BITS; ++bit) bits |= static_cast<uint64_t>(bytes[bit] >> 7) << bit;
            plane[STRIPS * j + k] = bits;
            population += static_cast<uint32_t>(count_bits(bits));
        }
    return population;
}

void unpack_cells(const uint64_t* plane, uint8_t* cells) {
    for (int k = 0; k < STRIPS; ++k)
        for (int j = 0; j < GROUPS; ++j) {
            const uint64_t bits = plane[STRIPS * j + k];
            uint8_t* const bytes = cells + (GROUPS * k + j) * WORD_BITS;
            for (int part = 0; part < 8; ++part) {
                const uint64_t eight = BYTE_MASKS.mask[(bits >> (8 * part)) & 0xFF] & (EVERY_BYTE * 0x80);
                std::memcpy(bytes + 8 * part, &eight, 8);
            }
        }
}

}  // namespace

const StepKernels PORTABLE_STEP_KERNELS = {
    "portable", next_state, next_state_bare, flags_to_words, draw_changes, list_cells, pack_cells, unpack_cells,
    nullptr,
};
