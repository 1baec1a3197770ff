// SPDX-License-Identifier: MIT
#include "state/run_state.h"

// Holds the generation count, which starts at 1, and the run's clocks.
uint32_t generation_count = 1;
uint32_t run_start = 0;
uint32_t key_time = 0;
uint32_t resume_time = 0;
