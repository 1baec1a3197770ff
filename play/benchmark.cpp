// SPDX-License-Identifier: MIT
#include "play/benchmark.h"

#include <cinttypes>
#include <cstdio>

#include "state/settings.h"
#include "control/program_main.h"
#include "engine/cells.h"
#include "engine/generation.h"
#include "library/library_files.h"
#include "library_screens/save_restore.h"
#include "screens/pc.h"

// Times next_generation on a library image: read_benchmark_args fills the two globals, then
// run_benchmark loads the image, runs the generations between two clock readings and turns the
// elapsed milliseconds into rates per second.
uint16_t bench_generations = 0;
int16_t bench_image = 0;

void read_benchmark_args(int argc, char** argv) {
    bench_generations = static_cast<uint16_t>(argc > 2 ? parse_decimal(argv[2]) : 0);
    bench_image = static_cast<int16_t>(argc > 3 ? parse_decimal(argv[3]) : 0);
}

void run_benchmark() {
    // A number that names no slot of the table runs on an empty field.
    const PatternEntry entry =
        bench_image >= 0 && bench_image < PATTERN_CAPACITY ? pattern_table[bench_image] : PatternEntry{};
    // An image that cannot be read gives way to the empty entry, which needs no file and leaves an
    // empty field.
    if (!load_image(entry)) load_image(PatternEntry{});
    rebuild_alive();
    total_sites = 0;
    const uint32_t t0 = clock_ms();
    for (uint16_t i = 0; i < bench_generations; ++i) {
        next_generation();
        // Steps past 0 when the colour wraps, since 0 in the picture is a dead cell.
        if (++birth_colour == 0) ++birth_colour;
    }
    const uint32_t t1 = clock_ms();
    const uint32_t sites = total_sites;
    shutdown();
    const uint32_t elapsed = t1 - t0;
    // Too short a run to time has no rates: they show as 0.
    const uint32_t generation_rate = elapsed == 0 ? 0 : bench_generations * 1000u / elapsed;
    // Widened before multiplying: 5,000,000 sites times 1000 is already more than 32 bits hold.
    const uint64_t site_rate = elapsed == 0 ? 0 : static_cast<uint64_t>(sites) * 1000u / elapsed;
    std::printf("Generations:%04u\tGenerations/Second:%04u\n", static_cast<unsigned>(bench_generations),
                static_cast<unsigned>(generation_rate));
    std::printf("Total Sites:%07" PRIu32 "\tSitings/Second:%07" PRIu64 "\n", sites, site_rate);
    std::printf("Clock ticks:%05" PRIu32 "\n", elapsed);
}
