// SPDX-License-Identifier: MIT
// The running state: generations back to back, the dull-pattern watch and
// the command keys.
#pragma once

#include <cstdint>

#include "screens/input.h"
#include "state/run_state.h"

extern uint16_t paused;
extern uint16_t dull_count;        // generations whose activity equalled the one before
extern uint16_t last_activity;     // births + deaths of the last generation

// Runs until ESC.
void run_main_loop();

// One pass while no key waits: a generation unless paused, the dull-pattern
// watch, the colour advance.
void main_loop_pass();

// Counts one generation's activity; true when the pattern has been dull for
// dull_delay generations in a row.
bool pattern_is_dull(uint16_t activity);

// Carries out the command of one key; keys without a command do nothing.
void dispatch_command_key(KeyCode key);
