// SPDX-License-Identifier: MIT
// The inner loops of the generation step, in one portable set, one for
// processors with AVX2 and one for those that also have AVX-512, chosen once
// when the program starts; a build for WebAssembly SIMD uses a set of its own.
//
// Planes are passed as pointers to group 0 of a padded plane
// (packed_ring.h) whose pads are filled. Lists of offsets are written with
// up to LIST_SCRATCH entries of scratch behind their last real entry, so
// their owners leave that much room.
#pragma once

#include <cstdint>

#include "engine/packed_ring.h"

constexpr uint32_t LIST_SCRATCH = 8;

struct StepKernels {
    const char* name;
    // The next state of the groups of every run into `next`, and for each
    // of them a flag byte in group_flags (indexed by group; others are left
    // alone) with bit k set when the word of strip k differs from the
    // present one. Runs are whole rows of the strips; returns the rows of
    // the strips that hold a live cell in the next state, as present_rows()
    // gives them (plane_state.h).
    uint64_t (*next_state)(const uint64_t* now, uint64_t* next, const GroupRun* runs, int run_count,
                           uint8_t* group_flags);
    // The next state of the whole ring, nothing else: the machine's limit.
    void (*next_state_bare)(const uint64_t* now, uint64_t* next);
    // The words whose flag bit k is set (k the strip), from the flags of
    // all 250 groups (256 bytes, the last six 0).
    void (*flags_to_words)(const uint8_t* flags, WordSet* words);
    // For every word in `changed`: the pixels of its births (colour) and
    // deaths (0); the other pixels keep their value. Adds the births and
    // deaths to the counters. `changed` holds every word in which `next`
    // differs from `now`; the others it holds draw nothing.
    void (*draw_changes)(const uint64_t* now, const uint64_t* next, const WordSet* changed, uint8_t* picture,
                         uint8_t colour, uint32_t* births, uint32_t* deaths);
    // The offsets of the live cells of the words in `words`, ascending;
    // returns how many.
    uint32_t (*list_cells)(const uint64_t* plane, const WordSet* words, uint16_t* out);
    // The plane of the 64000 cell bytes: bit 7 of each byte (alive) is its
    // bit. Returns the number of live cells.
    uint32_t (*pack_cells)(const uint8_t* cells, uint64_t* plane);
    // The 64000 cell bytes of a plane: 0x80 for a live cell, 0x00 for a dead one.
    void (*unpack_cells)(const uint64_t* plane, uint8_t* cells);
    // next_state and draw_changes in one pass over the runs, for a set that
    // draws a group as soon as it has computed it (the flags are not made);
    // null in the others.
    uint64_t (*next_state_drawn)(const uint64_t* now, uint64_t* next, const GroupRun* runs, int run_count,
                                 uint8_t* picture, uint8_t colour, uint32_t* births, uint32_t* deaths);
};

extern const StepKernels PORTABLE_STEP_KERNELS;  // any x86-64 (or other) processor
extern const StepKernels AVX2_STEP_KERNELS;      // AVX2, BMI1 and POPCNT
extern const StepKernels AVX512_STEP_KERNELS;    // those and AVX-512 F, BW, VL and VPOPCNTDQ
#if defined(__wasm_simd128__)
extern const StepKernels WASM_SIMD_STEP_KERNELS;  // WebAssembly SIMD, the web build's set
#endif

// Whether this processor runs AVX2_STEP_KERNELS, AVX512_STEP_KERNELS.
bool avx2_step_kernels_usable();
bool avx512_step_kernels_usable();

// The set the step uses: the widest the processor has, else portable
// (WebAssembly SIMD in a build for it).
// Tests set it to run each set in turn.
extern const StepKernels* step_kernels;
