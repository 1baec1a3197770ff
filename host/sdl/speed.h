// SPDX-License-Identifier: MIT
// The speed cap of the window host: passes per second of whatever loop polls
// the keyboard, as a PC emulator offers it.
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

// "70 passes/s" or "max speed", for the window title.
std::string speed_label(uint32_t passes_per_second);

// Reads "max" or a number of passes per second (1 to 1000000).
bool parse_speed(const std::string& text, uint32_t& passes_per_second);

// When the next key test may go on. Times are nanoseconds of one clock.
struct PassPacer {
    uint32_t passes_per_second = SPEED_DEFAULT;
    uint64_t next_pass_ns = 0;

    // How long the key test at `now` must wait (0: go on). A loop slower
    // than the cap builds up no debt: the next slot counts from now.
    uint64_t wait_ns(uint64_t now) const;
    // The key test at `now` goes on: book the slot of the next one.
    void passed(uint64_t now);
};
