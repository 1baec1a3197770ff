// SPDX-License-Identifier: MIT
// The running state that the screens around the main loop read and reset:
// the generation count and the clocks of the run. The main loop owns the
// running (control/main_loop.h); the help screen shows these figures, and a
// restore starts them again.
#pragma once

#include <cstdint>

extern uint32_t generation_count;  // shown by the help screen
// Clock readings (ms) that keep key_time - run_start the time spent running.
extern uint32_t run_start;
extern uint32_t key_time;
extern uint32_t resume_time;
