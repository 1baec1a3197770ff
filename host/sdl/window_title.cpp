// SPDX-License-Identifier: MIT
#include "host/sdl/window_title.h"

#include "host/sdl/speed.h"

// Builds the title text from the run's counters and works out the speed it shows. GenerationRate
// turns successive counter readings into a rate, which window_title joins with the generation
// count, both grouped by thousands.
std::string with_thousands(uint64_t number) {
    std::string digits = std::to_string(number);
    // Works from the right so earlier inserts don't shift later places: 1234567 becomes 1234,567,
    // then 1,234,567.
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::string window_title(uint32_t generation, uint64_t generations_per_second, bool paused,
                         uint32_t passes_per_second) {
    const std::string rate = paused ? "paused" : with_thousands(generations_per_second) + " gen/s";
    return "Ostrel Life - generation " + with_thousands(generation) + " - " + rate + " - " +
           speed_label(passes_per_second);
}

uint64_t GenerationRate::add(uint64_t now_ns, uint32_t generation) {
    const Reading now{now_ns, generation};
    // Restoring an image starts the count again: so does the rate.
    if (readings_ > 0 && generation < old_.generation) readings_ = 0;
    const Reading from = readings_ >= 2 ? older_ : readings_ == 1 ? old_ : now;
    older_ = old_;
    old_ = now;
    if (readings_ < 2) ++readings_;
    if (now.ns <= from.ns) return 0;
    // Adding half the divisor rounds to nearest; 330000 generations in 1000000000 ns give 330000.
    return (static_cast<uint64_t>(now.generation - from.generation) * 1000000000ull + (now.ns - from.ns) / 2) /
           (now.ns - from.ns);
}
