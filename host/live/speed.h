// SPDX-License-Identifier: MIT
// The speed cap of the live hosts (the window and the page): passes per
// second of whatever loop polls the keyboard, as a PC emulator offers it.
#pragma once

#include <cstdint>
#include <string>

// 0 is no cap at all: as fast as the machine allows.
constexpr uint32_t SPEED_MAX = 0;
// One pass per video frame of a VGA at 70 Hz, as a period machine showed it.
constexpr uint32_t SPEED_DEFAULT = 70;

// The steps of Ctrl+F11 and Ctrl+F12, slowest first; the step after the last is SPEED_MAX.
uint32_t faster_speed(uint32_t passes_per_second);
uint32_t slower_speed(uint32_t passes_per_second);

// "1,234,567": every figure a host shows has this one format.
std::string with_thousands(uint64_t number);

// "3,500 passes/s" or "max speed", for the window title and the page.
std::string speed_label(uint32_t passes_per_second);

// Reads "max" or a number of passes per second (1 to 1000000).
bool parse_speed(const std::string& text, uint32_t& passes_per_second);

// A pass later than its slot by no more than this is caught up: the passes
// after it run back to back until the cadence is kept again, so that a
// sleep's lateness costs no passes. A loop that stood still for longer (a
// key awaited, a text screen) starts a fresh cadence instead of a burst.
constexpr uint64_t PACER_CATCH_UP_NS = 250000000ull;

// When the next key test may go on. Times are nanoseconds of one clock.
struct PassPacer {
    uint32_t passes_per_second = SPEED_DEFAULT;
    uint64_t next_pass_ns = 0;

    // How long the key test at `now` must wait (0: go on, also while
    // catching up).
    uint64_t wait_ns(uint64_t now) const;
    // The key test at `now` goes on: book the slot of the next one.
    void passed(uint64_t now);
};
