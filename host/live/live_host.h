// SPDX-License-Identifier: MIT
// What a live host (the window, the page) does alike beside its own input
// and screen: a typed line is read from the keystrokes the person gives,
// and the clocks are the real ones.
#pragma once

#include <cstdint>
#include <string>

#include "host/machine/machine.h"

class LiveHost : public Host {
public:
    // The line typed at the keyboard, waiting for each keystroke.
    bool read_line(std::string& line) override;
    // BIOS ticks since local midnight, 1573040 of them in a day.
    uint32_t bios_ticks() override;
    int64_t calendar_time() override;
};
