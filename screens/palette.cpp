// SPDX-License-Identifier: MIT
#include "screens/palette.h"

#include "screens/pc.h"

void set_life_palette() {
    // Entry 1 has green 30 rather than what the rule below gives it.
    set_dac_entry(1, 40, 30, 30);
    // Each component cycles with its own period, so neighbouring generations
    // differ a little in all three.
    for (int i = 2; i <= 255; ++i)
        set_dac_entry(static_cast<uint8_t>(i), static_cast<uint8_t>((i - 1) % 23 + 40),
                      static_cast<uint8_t>((i - 1) % 28 + 35), static_cast<uint8_t>((i - 1) % 33 + 30));
}
