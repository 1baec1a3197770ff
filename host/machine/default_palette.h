// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

// The colours that each mode set loads into the DAC.
extern const uint8_t VGA_DEFAULT_PALETTE[256][3];
