// SPDX-License-Identifier: MIT
// The edit mode: the field changed by hand while the simulation stands still.
// A one-cell cursor moves by keys or mouse; a pen draws or erases, single
// keys place blocks and gliders, clear or fill the field.
#pragma once

#include <cstdint>

// The cursor, kept from one use of the edit mode to the next.
extern int16_t cursor_x;  // 160 at start
extern int16_t cursor_y;  // 100 at start
// 1 while the edit mode shows the zoom window; apart from the main loop's zoom_on.
extern uint16_t edit_zoom_shown;

// Colours the edit mode adds to the picture.
constexpr uint8_t CURSOR_MARK = 0x0F;  // the low four bits of the cursor cell's byte
constexpr uint8_t ERASER_COLOUR = 64;  // the eraser's outline, in the picture only

// Runs until RETURN; then A_CELLS holds only 0 and 128, the picture shows it,
// the Life palette is set and A_ALIVE is rebuilt.
void run_edit_mode();

// Flips bit 7 of the cell at (x, y), shows the byte in draw_target and appends
// the offset to A_ALIVE (whether the cell lived or died; skipped when the list
// is full). Offsets beyond the field wrap round the ring.
void toggle_cell(int16_t x, int16_t y);
// Colours (x, y) of draw_target as the eraser's outline.
void mark_box_cell(int16_t x, int16_t y);
// Clears (x, y) in A_CELLS and draw_target.
void erase_cell(int16_t x, int16_t y);
// Shows every byte of A_CELLS in draw_target.
void repaint_from_cells();
