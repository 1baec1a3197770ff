// SPDX-License-Identifier: MIT
#include "host/sdl/speed.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Steps, names, reads and enforces the speed setting. Both step functions return the first match
// of their scan, so this table must stay ascending; 100, between two steps, goes up to 140 or down
// to 70.
constexpr uint32_t STEPS[] = {1, 2, 5, 10, 18, 35, 70, 140, 350, 700, 1400, 3500, 7000, 14000, 35000, 70000};
constexpr int STEP_COUNT = sizeof STEPS / sizeof STEPS[0];

}  // namespace

uint32_t faster_speed(uint32_t passes_per_second) {
    if (passes_per_second == SPEED_MAX) return SPEED_MAX;
    for (uint32_t step : STEPS)
        if (step > passes_per_second) return step;
    return SPEED_MAX;
}

uint32_t slower_speed(uint32_t passes_per_second) {
    if (passes_per_second == SPEED_MAX) return STEPS[STEP_COUNT - 1];
    for (int i = STEP_COUNT - 1; i >= 0; --i)
        if (STEPS[i] < passes_per_second) return STEPS[i];
    return STEPS[0];
}

std::string speed_label(uint32_t passes_per_second) {
    if (passes_per_second == SPEED_MAX) return "max speed";
    return std::to_string(passes_per_second) + " passes/s";
}

bool parse_speed(const std::string& text, uint32_t& passes_per_second) {
    if (text == "max") {
        passes_per_second = SPEED_MAX;
        return true;
    }
    // strtoul would skip leading spaces and accept a sign, so the first character must be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || value < 1 || value > 1000000) return false;
    passes_per_second = static_cast<uint32_t>(value);
    return true;
}

uint64_t PassPacer::wait_ns(uint64_t now) const {
    if (passes_per_second == SPEED_MAX || now >= next_pass_ns) return 0;
    return next_pass_ns - now;
}

void PassPacer::passed(uint64_t now) {
    // SPEED_MAX is 0 and must leave before the division.
    if (passes_per_second == SPEED_MAX) return;
    // At 1000 passes/s the period is 1000000 ns. With a slot at 5000000, a pass at 5200000 books
    // 6000000, while one at 6100000 is over a period late and books 7100000.
    const uint64_t period = 1000000000ull / passes_per_second;
    // On time, the slots keep their cadence despite the wake-up's lateness;
    // a loop that fell a whole period behind starts a fresh cadence.
    if (next_pass_ns == 0 || now >= next_pass_ns + period) next_pass_ns = now + period;
    else next_pass_ns += period;
}
