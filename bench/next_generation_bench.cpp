// Speed of one generation on fixed fields.
//
// Each iteration computes one generation and advances birth_colour the way
// the main loop does. The field evolves as it is stepped, so every
// RESTORE_EVERY iterations the saved starting state is put back with the
// timer paused: the measured generations all lie within RESTORE_EVERY
// generations of the chosen starting point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/cells.h"
#include "engine/generation.h"

namespace {

constexpr int RESTORE_EVERY = 32;

std::vector<uint8_t> cells_block(64032);
std::vector<uint16_t> alive_block(ALIVE_CAPACITY);
std::vector<uint16_t> exist_block(EXIST_CAPACITY);
std::vector<uint8_t> picture(FIELD_CELLS);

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
    return SavedState{cells_block, std::vector<uint16_t>(alive_block.begin(), alive_block.begin() + live_cells),
                      picture, live_cells, birth_colour};
}

void restore(const SavedState& saved) {
    std::copy(saved.cells.begin(), saved.cells.end(), cells_block.begin());
    std::copy(saved.alive.begin(), saved.alive.end(), alive_block.begin());
    std::copy(saved.picture.begin(), saved.picture.end(), picture.begin());
    live_cells = saved.live_cells;
    birth_colour = saved.birth_colour;
}

void run(benchmark::State& state, const SavedState& saved) {
    restore(saved);
    int since_restore = 0;
    for (auto _ : state) {
        next_generation();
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

std::vector<int> random_cells(int x0, int y0, int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<int> live;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            if (random() % 4 == 0) live.push_back(y * 320 + x);
    return live;
}

void soup(benchmark::State& state) {
    static const SavedState saved = prepare(random_cells(85, 25, 150, 150, 1), 200);
    use_buffers();
    run(state, saved);
}

void full(benchmark::State& state) {
    static const SavedState saved = prepare(random_cells(0, 0, 320, 200, 2), 200);
    use_buffers();
    run(state, saved);
}

void rpent(benchmark::State& state) {
    const int centre = 100 * 320 + 160;
    static const SavedState saved =
        prepare({centre - 320, centre - 319, centre - 1, centre, centre + 320}, 100);
    use_buffers();
    run(state, saved);
}

}  // namespace

BENCHMARK(soup)->Name("next_generation/soup");
BENCHMARK(full)->Name("next_generation/full");
BENCHMARK(rpent)->Name("next_generation/rpent");

BENCHMARK_MAIN();
