// SPDX-License-Identifier: MIT
// The web build's WebAssembly SIMD kernels against the portable ones, word
// for word, on random soups over many generations and on fields that live
// only on the ring's edges and the seams between strips: next_state (with random
// runs of rows, as the step plans them), next_state_bare, flags_to_words,
// draw_changes, unpack_cells and pack_cells. Only the web build compiles this folder; it
// runs the check under Node (scripts/test-web), which prints the first
// difference and fails on it.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "engine/packed_ring.h"
#include "engine/plane_state.h"
#include "engine/step_kernels.h"

namespace {

constexpr int FIELD_BYTES = FIELD_WORDS * WORD_BITS;
constexpr int PAD_WORDS = STRIPS * PAD_GROUPS;

std::mt19937_64 random_bits(18);
int failures = 0;

struct Plane {
    alignas(64) uint64_t words[PLANE_WORDS];
    uint64_t* body() { return words + PAD_WORDS; }
};

// Random words with about `density` of their bits set.
uint64_t random_word(double density) {
    std::bernoulli_distribution alive(density);
    uint64_t word = 0;
    for (int bit = 0; bit < WORD_BITS; ++bit) word |= uint64_t{alive(random_bits)} << bit;
    return word;
}

bool expect_same(const void* wasm, const void* portable, size_t bytes, const std::string& what) {
    if (std::memcmp(wasm, portable, bytes) == 0) return true;
    const auto* a = static_cast<const uint8_t*>(wasm);
    const auto* b = static_cast<const uint8_t*>(portable);
    size_t at = 0;
    while (a[at] == b[at]) ++at;
    std::printf("FAIL %s: byte %zu is 0x%02x, portable 0x%02x\n", what.c_str(), at, a[at], b[at]);
    ++failures;
    return false;
}

// Random runs of whole rows of the strips, ascending and apart, as the
// step plans them; sometimes the whole ring.
int random_runs(GroupRun* runs) {
    if (random_bits() % 4 == 0) {
        runs[0] = GroupRun{0, GROUPS};
        return 1;
    }
    int count = 0;
    int row = static_cast<int>(random_bits() % 3);
    while (row < STRIP_ROWS && count < MAX_RUNS) {
        const int length = 1 + static_cast<int>(random_bits() % 12);
        const int end = row + length < STRIP_ROWS ? row + length : STRIP_ROWS;
        runs[count++] = GroupRun{static_cast<uint16_t>(row * ROW_WORDS), static_cast<uint16_t>(end * ROW_WORDS)};
        row = end + 1 + static_cast<int>(random_bits() % 6);
    }
    return count;
}

// One generation of `now` by both sets, compared; leaves the next state in `now`.
void compare_generation(Plane& now, uint8_t colour, const std::string& what) {
    const StepKernels& wasm = WASM_SIMD_STEP_KERNELS;
    const StepKernels& portable = PORTABLE_STEP_KERNELS;
    fill_plane_pads(now.body());

    // Garbage in the next planes, the same in both: the groups outside the
    // runs must be left alone alike.
    static Plane next_wasm, next_portable;
    for (uint64_t& word : next_wasm.words) word = random_bits();
    next_portable = next_wasm;
    alignas(32) static uint8_t flags_wasm[256], flags_portable[256];
    std::memset(flags_wasm, 0, sizeof flags_wasm);
    std::memset(flags_portable, 0, sizeof flags_portable);
    GroupRun runs[MAX_RUNS];
    const int run_count = random_runs(runs);
    const uint64_t rows_wasm = wasm.next_state(now.body(), next_wasm.body(), runs, run_count, flags_wasm);
    const uint64_t rows_portable =
        portable.next_state(now.body(), next_portable.body(), runs, run_count, flags_portable);
    expect_same(&rows_wasm, &rows_portable, sizeof rows_wasm, what + ": next_state's live rows");
    expect_same(next_wasm.words, next_portable.words, sizeof next_wasm.words, what + ": next_state's plane");
    expect_same(flags_wasm, flags_portable, sizeof flags_wasm, what + ": next_state's flags");

    WordSet words_wasm, words_portable;
    wasm.flags_to_words(flags_portable, &words_wasm);
    portable.flags_to_words(flags_portable, &words_portable);
    expect_same(&words_wasm, &words_portable, sizeof words_wasm, what + ": flags_to_words");
    // Sometimes random words to draw, unchanged ones among them.
    WordSet to_draw = words_portable;
    if (random_bits() % 3 == 0) {
        for (auto& strip : to_draw.strips)
            for (uint64_t& part : strip) part = random_bits();
        for (auto& strip : to_draw.strips) strip[3] &= (uint64_t{1} << (GROUPS - 3 * WORD_BITS)) - 1;
    }

    // The cells and picture start as random bytes, the same in both.
    static uint8_t cells_wasm[FIELD_BYTES], cells_portable[FIELD_BYTES];
    static uint8_t picture_wasm[FIELD_BYTES], picture_portable[FIELD_BYTES];
    for (int i = 0; i < FIELD_BYTES; ++i) {
        cells_wasm[i] = static_cast<uint8_t>(random_bits());
        picture_wasm[i] = static_cast<uint8_t>(random_bits());
    }
    std::memcpy(cells_portable, cells_wasm, sizeof cells_wasm);
    std::memcpy(picture_portable, picture_wasm, sizeof picture_wasm);
    uint32_t counts_wasm[2] = {7, 9}, counts_portable[2] = {7, 9};
    wasm.draw_changes(now.body(), next_portable.body(), &to_draw, picture_wasm, colour, &counts_wasm[0],
                      &counts_wasm[1]);
    portable.draw_changes(now.body(), next_portable.body(), &to_draw, picture_portable, colour, &counts_portable[0],
                          &counts_portable[1]);
    expect_same(picture_wasm, picture_portable, sizeof picture_wasm, what + ": draw_changes' picture");
    expect_same(counts_wasm, counts_portable, sizeof counts_wasm, what + ": draw_changes' births and deaths");

    // The cell bytes of the next state, over the random ones.
    static uint8_t unpacked_wasm[FIELD_BYTES], unpacked_portable[FIELD_BYTES];
    std::memcpy(unpacked_wasm, cells_wasm, sizeof cells_wasm);
    std::memcpy(unpacked_portable, cells_wasm, sizeof cells_wasm);
    wasm.unpack_cells(next_portable.body(), unpacked_wasm);
    portable.unpack_cells(next_portable.body(), unpacked_portable);
    expect_same(unpacked_wasm, unpacked_portable, sizeof unpacked_wasm, what + ": unpack_cells");

    // The packed cell bytes give the plane back (bit 7 of each byte).
    static Plane packed_wasm, packed_portable;
    packed_portable = packed_wasm;
    const uint32_t population_wasm = wasm.pack_cells(cells_portable, packed_wasm.body());
    const uint32_t population_portable = portable.pack_cells(cells_portable, packed_portable.body());
    expect_same(&population_wasm, &population_portable, sizeof population_wasm, what + ": pack_cells' count");
    expect_same(packed_wasm.words, packed_portable.words, sizeof packed_wasm.words, what + ": pack_cells' plane");

    wasm.next_state_bare(now.body(), next_wasm.body());
    portable.next_state_bare(now.body(), next_portable.body());
    expect_same(next_wasm.body(), next_portable.body(), sizeof(uint64_t) * FIELD_WORDS, what + ": next_state_bare");
    std::memcpy(now.body(), next_portable.body(), sizeof(uint64_t) * FIELD_WORDS);
}

}  // namespace

// Fields whose live cells lie only where the walk over the groups starts or
// ends or crosses from one strip to the next: the ring's first and last
// rows and columns, and the rows either side of each seam between strips
// (field rows 49/50, 99/100, 149/150), half of their cells alive.
struct EdgeField {
    const char* name;
    bool (*holds)(int x, int y);
};
constexpr EdgeField EDGE_FIELDS[] = {
    {"top and bottom rows", [](int, int y) { return y <= 1 || y >= FIELD_ROWS - 2; }},
    {"left and right columns", [](int x, int) { return x <= 1 || x >= 318; }},
    {"seams between strips", [](int, int y) { return y % STRIP_ROWS <= 1 || y % STRIP_ROWS >= STRIP_ROWS - 2; }},
    {"corners of the strips",
     [](int x, int y) { return (x <= 2 || x >= 317) && (y % STRIP_ROWS <= 2 || y % STRIP_ROWS >= STRIP_ROWS - 3); }},
};

int main() {
    constexpr double DENSITIES[] = {0.02, 0.1, 0.3, 0.5, 0.7, 0.97};
    constexpr int GENERATIONS = 120;
    static Plane now;
    int soup = 0;
    for (const double density : DENSITIES) {
        for (int repeat = 0; repeat < 3 && failures == 0; ++repeat, ++soup) {
            for (int s = 0; s < FIELD_WORDS; ++s) now.body()[s] = random_word(density);
            for (int generation = 0; generation < GENERATIONS && failures == 0; ++generation)
                compare_generation(now, static_cast<uint8_t>(1 + generation % 255),
                                   "soup " + std::to_string(soup) + " (density " + std::to_string(density) +
                                       "), generation " + std::to_string(generation));
        }
    }
    constexpr int EDGE_GENERATIONS = 12;
    for (const EdgeField& field : EDGE_FIELDS) {
        for (int repeat = 0; repeat < 4 && failures == 0; ++repeat) {
            for (int s = 0; s < FIELD_WORDS; ++s) {
                uint64_t word = random_word(0.5);
                for (int bit = 0; bit < WORD_BITS; ++bit) {
                    const int cell = s * WORD_BITS + bit;
                    if (!field.holds(cell % 320, cell / 320)) word &= ~(uint64_t{1} << bit);
                }
                now.body()[s] = word;
            }
            for (int generation = 0; generation < EDGE_GENERATIONS && failures == 0; ++generation)
                compare_generation(now, static_cast<uint8_t>(1 + generation),
                                   std::string(field.name) + " " + std::to_string(repeat) + ", generation " +
                                       std::to_string(generation));
        }
    }
    if (failures != 0) return 1;
    std::printf("%s kernels equal the portable ones on %d soups of %d generations and %zu fields on the edges and"
                " seams\n",
                WASM_SIMD_STEP_KERNELS.name, soup, GENERATIONS, std::size(EDGE_FIELDS));
    return 0;
}
