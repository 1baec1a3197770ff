// SPDX-License-Identifier: MIT
#include "host/start/program_figures.h"

#include "control/main_loop.h"
#include "state/run_state.h"

// Gives hosts read-only access to the program's generation count and pause state.
uint32_t program_generation_count() { return generation_count; }

bool program_paused() { return paused != 0; }
