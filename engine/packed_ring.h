// SPDX-License-Identifier: MIT
// The field packed one bit per cell, as the fast generation step sees it.
//
// Cell o is bit o % 64 of word o / 64. A row of 320 cells is exactly five
// words, so the cells above and below a word are the words five before and
// five behind it, and the helical ring of cells is simply the ring of the
// 1000 words: the left neighbour of bit 0 is bit 63 of the word before, the
// right neighbour of bit 63 is bit 0 of the word behind, and word 999 is
// followed by word 0.
//
// The words are stored in four strips of 250 (50 rows each) side by side:
// slot 4 j + k holds word 250 k + j, so the four words of group j are
// j, 250 + j, 500 + j and 750 + j, one in each strip. The words left and
// right of a group are then the groups j - 1 and j + 1, those above and
// below the groups j - 5 and j + 5, and a vector step works on four words
// of four strips with whole, aligned loads. Groups -PAD_GROUPS to -1 and 250
// to 249 + PAD_GROUPS are pads that repeat the groups at the other end, each
// word moved one strip on (group -1 holds the words before 0, 250, 500 and
// 750, which are 999, 249, 499 and 749), so loops never wrap.
#pragma once

#include <cstdint>

constexpr int FIELD_WORDS = 1000;
constexpr int ROW_WORDS = 5;
constexpr int FIELD_ROWS = 200;
constexpr int WORD_BITS = 64;

constexpr int STRIPS = 4;
constexpr int GROUPS = 250;  // words in a strip
constexpr int STRIP_ROWS = GROUPS / ROW_WORDS;
// A step reads six groups either side of the ones it computes.
constexpr int PAD_GROUPS = 8;
constexpr int PLANE_WORDS = STRIPS * (PAD_GROUPS + GROUPS + PAD_GROUPS);

// The slot of word w: plane[word_slot(w)] with plane pointing at group 0.
constexpr int word_slot(int w) { return STRIPS * (w % GROUPS) + w / GROUPS; }

// Groups [first, last) of the strips, 0 <= first < last <= GROUPS.
struct GroupRun {
    uint16_t first;
    uint16_t last;
};

// Runs are whole rows of the strips, so there are at most 25 of them.
constexpr int MAX_RUNS = STRIP_ROWS / 2;

// One bit per word: bit j of strips[k] (256 bits in four words) is word
// 250 k + j. Walking the strips in order and each from bit 0 visits the
// words in ascending order.
struct WordSet {
    uint64_t strips[STRIPS][4];
};
