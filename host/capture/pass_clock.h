// SPDX-License-Identifier: MIT
// The clock of a capture without a display: the program's passes at the
// pace a window would run them (70 a second by default, one per VGA frame,
// or the speed a recording names), and the moments a recording stamps on
// its input, which the window's clock had then. At no speed limit the
// passes take no time of their own and only the stamps move the clock.
#pragma once

#include <cstdint>

class PassClock {
public:
    static constexpr uint32_t DEFAULT_SPEED = 70;

    // Passes per second from now on; 0: no limit.
    void set_speed(uint32_t passes_per_second) {
        mark(now_ms());
        speed_ = passes_per_second;
    }
    // One pass of the program's loop went by.
    void pass() { ++passes_since_mark_; }
    // A recording's stamp: this moment has come (the clock never goes back).
    void stamp(uint64_t ms) {
        if (ms > now_ms()) mark(ms);
    }
    // Counted from the last stamp or change of speed, so that no rounding adds up.
    uint64_t now_ms() const { return mark_ms_ + (speed_ == 0 ? 0 : passes_since_mark_ * 1000 / speed_); }

private:
    void mark(uint64_t ms) {
        mark_ms_ = ms;
        passes_since_mark_ = 0;
    }

    uint32_t speed_ = DEFAULT_SPEED;
    uint64_t mark_ms_ = 0;
    uint64_t passes_since_mark_ = 0;
};
