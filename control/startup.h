// Start-up's state and the shutdown that undoes it.
#pragma once

#include <cstdint>

constexpr uint16_t ALIVE_PARAGRAPHS = 8005;
constexpr uint16_t FIELD_PARAGRAPHS = 4002;  // A_EXIST, A_CELLS and A_BACKUP

constexpr int EXIT_NORMAL = 0;
constexpr int EXIT_AFTER_GRAPHICS = 1;   // the display was switched already
constexpr int EXIT_BEFORE_GRAPHICS = 15;

extern uint8_t saved_video_mode;
// The routine the status screen runs for each generation.
extern void (*status_step_routine)();

// Puts the saved video mode back and releases the memory.
void shutdown();
