// SPDX-License-Identifier: MIT
// Speed of the web build's generation step under Node, on the field the
// page's max-speed measure runs (bench/web_speed.py: the 160 x 100 soup of
// the starter patterns): nanoseconds a generation, medians of repetitions,
// at a few ages of the soup, for
//   step     the step with the WebAssembly SIMD kernels, as the page runs it
//   without drawing  the same with a draw_changes that draws nothing (for a
//            set that draws in a pass of its own), the picture left stale
//   floor    the bare next state of the whole ring
// Built by scripts/web (build-web/wasm_step_bench.js); run it with
//   node --no-experimental-fetch build-web/wasm_step_bench.js [REPETITIONS [GENERATIONS]]
// A benchmark, not a test: it asserts nothing.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/cells.h"
#include "engine/generation.h"
#include "engine/packed_ring.h"
#include "engine/plane_state.h"
#include "engine/step_kernels.h"

namespace {

constexpr int FIELD_WIDTH = 320;
constexpr int FIELD_HEIGHT = 200;
int timed_generations = 2000;

alignas(64) uint8_t cells_block[64032];
alignas(64) uint8_t picture[FIELD_CELLS];
std::vector<uint16_t> alive_block(ALIVE_CAPACITY);
std::vector<uint16_t> exist_block(EXIST_CAPACITY);

// The live cells of an RLE pattern (b dead, o alive, $ end of row, counts
// before them), centred on the field.
std::vector<int> rle_cells(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "wasm_step_bench: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::string line, body;
    int width = 0, height = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == 'x') {
            std::sscanf(line.c_str(), "x = %d, y = %d", &width, &height);
            continue;
        }
        body += line;
    }
    const int x0 = (FIELD_WIDTH - width) / 2, y0 = (FIELD_HEIGHT - height) / 2;
    std::vector<int> live;
    int x = 0, y = 0, count = 0;
    for (const char c : body) {
        if (c >= '0' && c <= '9') {
            count = 10 * count + (c - '0');
            continue;
        }
        const int run = count == 0 ? 1 : count;
        count = 0;
        if (c == 'o')
            for (int i = 0; i < run; ++i) live.push_back((y0 + y) * FIELD_WIDTH + x0 + x + i);
        if (c == 'b' || c == 'o') x += run;
        if (c == '$') y += run, x = 0;
        if (c == '!') break;
    }
    return live;
}

void advance_colour() {
    if (++birth_colour == 0) ++birth_colour;
}

struct Saved {
    std::vector<uint8_t> cells, picture;
    uint8_t colour;
};

Saved save() {
    field_cells();
    return Saved{std::vector<uint8_t>(cells_block, cells_block + sizeof cells_block),
                 std::vector<uint8_t>(picture, picture + sizeof picture), birth_colour};
}

void restore(const Saved& saved) {
    field_cells();
    std::copy(saved.cells.begin(), saved.cells.end(), cells_block);
    std::copy(saved.picture.begin(), saved.picture.end(), picture);
    rebuild_alive();
    birth_colour = saved.colour;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nanoseconds a generation over timed_generations from `saved`, the median of
// `repetitions`; also the mean births + deaths a generation.
double time_steps(const Saved& saved, int repetitions, double* changes) {
    std::vector<double> times;
    for (int r = 0; r < repetitions; ++r) {
        restore(saved);
        next_generation();  // the plane is packed from the cells outside the timing
        advance_colour();
        uint64_t changed = 0;
        const double start = emscripten_get_now();
        for (int g = 0; g < timed_generations; ++g) {
            next_generation();
            advance_colour();
            changed += births + deaths;
        }
        times.push_back((emscripten_get_now() - start) * 1e6 / timed_generations);
        *changes = static_cast<double>(changed) / timed_generations;
    }
    return median(times);
}

double time_floor(int repetitions) {
    alignas(16) static uint64_t planes[2][PLANE_WORDS];
    uint64_t* now = planes[0] + STRIPS * PAD_GROUPS;
    uint64_t* next = planes[1] + STRIPS * PAD_GROUPS;
    const uint64_t* present = present_plane();
    std::copy(present - STRIPS * PAD_GROUPS, present - STRIPS * PAD_GROUPS + PLANE_WORDS, planes[0]);
    std::vector<double> times;
    for (int r = 0; r < repetitions; ++r) {
        const double start = emscripten_get_now();
        for (int g = 0; g < timed_generations; ++g) {
            fill_plane_pads(now);
            step_kernels->next_state_bare(now, next);
            std::swap(now, next);
        }
        times.push_back((emscripten_get_now() - start) * 1e6 / timed_generations);
    }
    return median(times);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 7;
    if (argc > 2) timed_generations = std::atoi(argv[2]);
    const std::string pattern = argc > 3 ? argv[3] : "soup-160";
    A_CELLS = cells_block;
    A_ALIVE = alive_block.data();
    A_EXIST = exist_block.data();
    engine_picture = picture;
    field_cells();
    std::fill(cells_block, cells_block + sizeof cells_block, CELL_DEAD);
    std::fill(picture, picture + sizeof picture, uint8_t{0});
    for (const int cell : rle_cells("/" + pattern + ".rle")) {
        cells_block[cell] = CELL_ALIVE;
        picture[cell] = 128;
    }
    rebuild_alive();
    birth_colour = 16;

    const StepKernels& kernels = *step_kernels;
    StepKernels undrawn = kernels;
    undrawn.draw_changes = [](const uint64_t*, const uint64_t*, const WordSet*, uint8_t*, uint8_t, uint32_t*,
                              uint32_t*) {};
    std::printf("%s kernels, %s, ns a generation (median of %d x %d generations)\n", kernels.name, pattern.c_str(),
                repetitions, timed_generations);
    constexpr int AGES[] = {200, 2000, 10000, 25000};
    int age = 0;
    for (const int next_age : AGES) {
        for (; age < next_age; ++age) {
            next_generation();
            advance_colour();
        }
        const Saved saved = save();
        double changes = 0;
        const double step = time_steps(saved, repetitions, &changes);
        double ignored = 0;
        double undrawn_step = 0;
        if (kernels.next_state_drawn == nullptr) {
            step_kernels = &undrawn;
            undrawn_step = time_steps(saved, repetitions, &ignored);
            step_kernels = &kernels;
        }
        restore(saved);
        next_generation();
        const double floor = time_floor(repetitions);
        restore(saved);
        std::printf("generation %5d: %5u live, %4.0f changes a generation: step %5.0f", age, live_cells, changes, step);
        if (undrawn_step != 0) std::printf(", without drawing %5.0f", undrawn_step);
        std::printf(", floor %5.0f\n", floor);
    }
    return 0;
}
