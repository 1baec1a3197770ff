// SPDX-License-Identifier: MIT
// The zoom window: a square of the field, the zoom box, magnified in a
// window against the top left or top right corner of the screen. While it
// is open the picture lives in A_BACKUP, and generations go on there.
#pragma once

#include <cstdint>

constexpr uint8_t ZOOM_LEFT = 0;
constexpr uint8_t ZOOM_RIGHT = 1;
constexpr uint8_t ZOOM_FRAME_COLOUR = 21;

extern bool zoom_on;            // the window is open
extern uint16_t zoom_cells;     // n: cells per side of the box
extern uint16_t zoom_scale;     // m: 3 or 2 pixels from one magnified cell to the next
// Offset (row * 320 + column) of the box's top left cell. Signed, because the
// edit mode centres the box on its cursor even near an edge; cells outside
// the picture show black.
extern int32_t zoom_source;
extern uint8_t zoom_side;       // ZOOM_LEFT or ZOOM_RIGHT
extern bool zoom_concurrent;    // the picture around the window follows the generations

// The picture that receives drawing: the VGA frame buffer, or A_BACKUP
// while the zoom window is open.
extern uint8_t* draw_target;

// The window's left column L (frame included) and side S = n * m.
int zoom_window_left();
int zoom_window_size();

// XORs the four corner marks of the box onto the screen, if the window is open.
void draw_zoom_marks();
// Clears and frames the window, then the marks.
void draw_zoom_frame();
// Cell (a, b) of the box whose top left cell is at source, from draw_target
// to its 2 x 2 block on the screen.
void draw_zoom_cell(uint16_t a, uint16_t b, int32_t source);
// Every cell of the window; in concurrent mode also the picture around it.
void refresh_zoom();

// The main loop's keys.
void toggle_zoom();                 // Z, z
void toggle_zoom_concurrent();      // C, c
void resize_zoom(int step);         // +, -: 4 or -4 cells
void switch_zoom_scale();           // backslash
void move_zoom_box(int dx, int dy); // the cursor keys: each -1, 0 or 1
