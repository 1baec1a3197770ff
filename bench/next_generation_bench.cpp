// SPDX-License-Identifier: MIT
// Speed of one generation on fixed fields, three ways:
//
//   next_generation/<workload>  the program's step, drawing into the picture
//   reference/<workload>        the straightforward byte-wise step the tests
//                               keep (tests/straight_step.h)
//   floor/<workload>            a bare bit-parallel next state of the packed
//                               ring (no lists, no cell bytes, no picture):
//                               the machine's limit for this field
//
// Workloads: soup (150 x 150 at density 1/4, centred, after 200
// generations), full (the whole field at density 1/4, after 200
// generations), rpent (an R-pentomino at the centre, after 100 generations).
//
// Each iteration of the first two computes one generation and advances
// birth_colour the way the main loop does. The field evolves as it is
// stepped, so every RESTORE_EVERY iterations the saved starting state is put
// back with the timer paused: the measured generations all lie within
// RESTORE_EVERY generations of the chosen starting point. The floor's work
// does not depend on the cells, so it just goes on from its start.
//
// By default every case runs nine times, interleaved at random with the
// others, and the mean, median and spread are reported (main below).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/cells.h"
#include "engine/generation.h"
#include "engine/packed_ring.h"
#include "engine/plane_state.h"
#include "engine/step_kernels.h"
#include "tests/support/straight_step.h"

namespace {

constexpr int RESTORE_EVERY = 32;

// The step's vector stores cost more where they cross a cache line, so the
// cells and the picture lie on 64-byte boundaries, as the program's VGA
// memory does (its A_CELLS block lies on 32 bytes, as good for 32-byte
// stores), rather than where the allocator happens to put them.
template <size_t BYTES>
struct alignas(64) AlignedBytes {
    uint8_t bytes[BYTES];
    uint8_t* data() { return bytes; }
    uint8_t* begin() { return bytes; }
    uint8_t* end() { return bytes + BYTES; }
    uint8_t& operator[](size_t i) { return bytes[i]; }
};
AlignedBytes<64032> cells_block;
AlignedBytes<FIELD_CELLS> picture;
std::vector<uint16_t> alive_block(ALIVE_CAPACITY);
std::vector<uint16_t> exist_block(EXIST_CAPACITY);

struct SavedState {
    std::vector<uint8_t> cells;
    std::vector<uint16_t> alive;
    std::vector<uint8_t> picture;
    uint16_t live_cells;
    uint8_t birth_colour;
};

void advance_colour() {
    if (++birth_colour == 0) ++birth_colour;
}

void use_buffers() {
    A_CELLS = cells_block.data();
    A_ALIVE = alive_block.data();
    A_EXIST = exist_block.data();
    engine_picture = picture.data();
}

// Starts from the given cells, as a loaded image does (every live cell in
// colour 128), and runs `warm_up` generations.
SavedState prepare(const std::vector<int>& live, int warm_up) {
    use_buffers();
    field_cells();  // whoever writes the cells asks for them first
    std::fill(cells_block.begin(), cells_block.end(), CELL_DEAD);
    std::fill(picture.begin(), picture.end(), uint8_t{0});
    for (const int cell : live) {
        cells_block[cell] = CELL_ALIVE;
        picture[cell] = 128;
    }
    rebuild_alive();
    birth_colour = 16;
    total_sites = 0;
    for (int generation = 0; generation < warm_up; ++generation) {
        next_generation();
        advance_colour();
    }
    alive_list();
    field_cells();
    return SavedState{std::vector<uint8_t>(cells_block.begin(), cells_block.end()),
                      std::vector<uint16_t>(alive_block.begin(), alive_block.begin() + live_cells),
                      std::vector<uint8_t>(picture.begin(), picture.end()), live_cells, birth_colour};
}

// The field put back from outside the step, as the program does it: the
// next step starts from A_CELLS and A_ALIVE.
void restore(const SavedState& saved) {
    field_cells();
    std::copy(saved.cells.begin(), saved.cells.end(), cells_block.begin());
    std::copy(saved.picture.begin(), saved.picture.end(), picture.begin());
    rebuild_alive();
    birth_colour = saved.birth_colour;
}

void run_step(benchmark::State& state, const SavedState& saved, void (*step)()) {
    use_buffers();
    restore(saved);
    int since_restore = 0;
    for (auto _ : state) {
        step();
        advance_colour();
        if (++since_restore == RESTORE_EVERY) {
            state.PauseTiming();
            restore(saved);
            since_restore = 0;
            state.ResumeTiming();
        }
    }
    state.counters["live_cells"] = saved.live_cells;
}

void run_floor(benchmark::State& state, const SavedState& saved) {
    // Aligned for whole-group loads.
    alignas(32) static uint64_t planes[2][PLANE_WORDS];
    uint64_t* now = planes[0] + STRIPS * PAD_GROUPS;
    uint64_t* next = planes[1] + STRIPS * PAD_GROUPS;
    std::fill(planes[0], planes[0] + PLANE_WORDS, uint64_t{0});
    for (const uint16_t cell : saved.alive) now[word_slot(cell / 64)] |= uint64_t{1} << (cell % 64);
    const StepKernels& kernels = *step_kernels;
    for (auto _ : state) {
        fill_plane_pads(now);
        kernels.next_state_bare(now, next);
        benchmark::DoNotOptimize(next);
        std::swap(now, next);
    }
    state.counters["live_cells"] = saved.live_cells;
}

std::vector<int> random_cells(int x0, int y0, int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<int> live;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            if (random() % 4 == 0) live.push_back(y * 320 + x);
    return live;
}

const SavedState& soup() {
    static const SavedState saved = prepare(random_cells(85, 25, 150, 150, 1), 200);
    return saved;
}

const SavedState& full() {
    static const SavedState saved = prepare(random_cells(0, 0, 320, 200, 2), 200);
    return saved;
}

const SavedState& rpent() {
    const int centre = 100 * 320 + 160;
    static const SavedState saved = prepare({centre - 320, centre - 319, centre - 1, centre, centre + 320}, 100);
    return saved;
}

void register_cases() {
    struct Workload {
        const char* name;
        const SavedState& (*saved)();
    };
    static const Workload workloads[] = {{"soup", soup}, {"full", full}, {"rpent", rpent}};
    for (const Workload& w : workloads) {
        const std::string name = w.name;
        benchmark::RegisterBenchmark(("next_generation/" + name).c_str(),
                                     [&w](benchmark::State& state) { run_step(state, w.saved(), next_generation); });
        benchmark::RegisterBenchmark(("reference/" + name).c_str(), [&w](benchmark::State& state) {
            run_step(state, w.saved(), straight_next_generation);
        });
        benchmark::RegisterBenchmark(("floor/" + name).c_str(),
                                     [&w](benchmark::State& state) { run_floor(state, w.saved()); });
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_cases();
    // The targets are ratios between cases, and this runs on shared
    // machines whose speed drifts: by default each case is repeated, the
    // repetitions of all cases interleaved in random order, and the medians
    // reported. Options given on the command line come later and win.
    std::vector<char*> arguments(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, {repetitions, interleaving, aggregates});
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::AddCustomContext("step_kernels", step_kernels->name);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
