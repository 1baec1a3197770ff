// SPDX-License-Identifier: MIT
// What the program does on its own when the pattern has become dull.
#pragma once

#include <cstdint>

// Called by the main loop when the activity has stayed the same for
// dull_delay generations; the caller rebuilds A_ALIVE afterwards.
void idle_action();

// The position in pattern_table of the image /F loads next.
extern uint8_t next_idle_image;

// Clears the VGA picture itself (not draw_target) and the cells.
void clear_screen_and_cells();
