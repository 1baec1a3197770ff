// SPDX-License-Identifier: MIT
// Leaving the graphics picture for a text screen and coming back to it.
#pragma once

#include <cstdint>

// 64000 bytes: the picture behind a text screen, and behind the zoom window.
// Null until start-up has it.
extern uint8_t* A_BACKUP;

// Saves the picture (unless the zoom window holds it already) and sets text mode.
void enter_text_screen();
// Back to mode 0x13 with the Life palette, the picture put back, A_ALIVE rebuilt.
void leave_text_screen();
