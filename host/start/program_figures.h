// SPDX-License-Identifier: MIT
// What a host shows of the running program beside its screen, read from the
// program's own globals: the program itself never shows more than it did.
#pragma once

#include <cstdint>

// The main loop's generation count, in full (the help screen shows four digits).
uint32_t program_generation_count();
// The main loop is paused (P).
bool program_paused();
