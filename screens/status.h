// SPDX-License-Identifier: MIT
// The status screen: the simulation runs on behind it, one line of figures
// a generation, rolling over twenty rows.
#pragma once

// The routine the status screen runs for each generation (start-up sets it).
extern void (*status_step_routine)();

void show_status();
