// SPDX-License-Identifier: MIT
// The program's command line: up to four parameters, the input split at its
// NUL bytes, handed over as the program gets them (argv[0] its path, each
// parameter a string of its own, argv[argc] null), then read as
// program_main reads them: the usage test, the settings, and for /T the
// benchmark's numbers.
//
// Beyond not faulting: the settings are always ones the program can run
// with (no zero delay, density or square size; a known idle mode).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "state/settings.h"
#include "fuzz/fuzz_support.h"
#include "play/benchmark.h"

namespace {

constexpr int MOST_PARAMETERS = 4;

// Each word its own allocation of exactly its bytes and the NUL, so that a
// read past its end is caught.
std::unique_ptr<char[]> word_of(const uint8_t* bytes, size_t size) {
    std::unique_ptr<char[]> word(new char[size + 1]);
    if (size > 0) std::memcpy(word.get(), bytes, size);
    word[size] = 0;
    return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::unique_ptr<char[]>> words;
    const char program[] = "C:\\OSTREL\\OSTRL115.EXE";
    words.push_back(word_of(reinterpret_cast<const uint8_t*>(program), sizeof program - 1));
    size_t start = 0;
    while (size > 0 && words.size() < 1 + MOST_PARAMETERS) {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + start, 0, size - start));
        const size_t stop = end == nullptr ? size : static_cast<size_t>(end - data);
        words.push_back(word_of(data + start, stop - start));
        if (end == nullptr) break;
        start = stop + 1;
    }
    std::vector<char*> argv;
    for (const auto& word : words) argv.push_back(word.get());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    idle_mode = IDLE_NOTHING;
    dull_delay = DEFAULT_DULL_DELAY;
    density = DEFAULT_DENSITY;
    rand_size = DEFAULT_RAND_SIZE;
    bench_generations = 0;
    bench_image = 0;

    if (asks_for_usage(argc, argv.data())) return 0;
    read_settings(argc, argv.data());
    FUZZ_CHECK(idle_mode == IDLE_NOTHING || idle_mode == IDLE_RANDOM_SHAPES || idle_mode == IDLE_NEXT_FILE ||
               idle_mode == IDLE_RANDOM_FILL || idle_mode == IDLE_BENCHMARK);
    FUZZ_CHECK(dull_delay != 0 && density != 0 && rand_size != 0);
    if (idle_mode == IDLE_BENCHMARK) read_benchmark_args(argc, argv.data());
    for (int i = 1; i < argc; ++i) parse_decimal(argv[i]);
    return 0;
}
