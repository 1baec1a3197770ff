// SPDX-License-Identifier: MIT
// The VGA's blinking in time: characters with attribute bit 7 and the cursor.
#pragma once

#include <cstdint>

#include "host/render/screen_render.h"

// A VGA toggles blinking characters every 16 frames of 70 Hz and the cursor
// every 8.
constexpr uint64_t CHARACTER_BLINK_HALF_MS = 16 * 1000 / 70;
constexpr uint64_t CURSOR_BLINK_HALF_MS = 8 * 1000 / 70;

inline BlinkPhase blink_phase_at(uint64_t elapsed_ms) {
    return BlinkPhase{(elapsed_ms / CHARACTER_BLINK_HALF_MS) % 2 == 0, (elapsed_ms / CURSOR_BLINK_HALF_MS) % 2 == 0};
}
