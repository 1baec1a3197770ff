// SPDX-License-Identifier: MIT
// The window title: what a Life user looks for while the program runs.
#pragma once

#include <cstdint>
#include <string>

// "1,234,567".
std::string with_thousands(uint64_t number);

// "Ostrel Life - generation 1,234,567 - 330,000 gen/s - max speed"; paused,
// "paused" stands where the rate would.
std::string window_title(uint32_t generation, uint64_t generations_per_second, bool paused,
                         uint32_t passes_per_second);

// Generations per second over about the last second, from readings of the
// program's counter taken every half second.
class GenerationRate {
public:
    // One reading at `now_ns`; returns the rate since the reading a second
    // (two readings) before, or since the first when there is none yet.
    uint64_t add(uint64_t now_ns, uint32_t generation);

private:
    struct Reading {
        uint64_t ns;
        uint32_t generation;
    };
    Reading older_{0, 0};
    Reading old_{0, 0};
    int readings_ = 0;
};
