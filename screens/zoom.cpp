// SPDX-License-Identifier: MIT
#include "screens/zoom.h"

#include <algorithm>
#include <cstring>

#include "engine/cells.h"
#include "screens/pc.h"
#include "screens/text_screen.h"

// Magnifies a square of the picture in a framed window on the screen. Opening the window copies
// the screen to A_BACKUP and points draw_target and engine_picture there, so drawing goes on in
// the copy while refresh_zoom carries it to the screen; closing copies it back. The corner marks
// are XORed onto the screen alone, so a second draw_zoom_marks takes off the first, and callers
// have to keep count.
bool zoom_on = false;
uint16_t zoom_cells = 40;
uint16_t zoom_scale = 3;
int32_t zoom_source = 100 * SCREEN_WIDTH + 160;
uint8_t zoom_side = ZOOM_LEFT;
bool zoom_concurrent = true;
uint8_t* draw_target = nullptr;

namespace {

constexpr uint8_t MARK_XOR = 15;

bool in_picture(int32_t offset) { return offset >= 0 && offset < SCREEN_PIXELS; }

void set_pixel(int x, int y, uint8_t colour) {
    if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) vga_frame_buffer()[y * SCREEN_WIDTH + x] = colour;
}

// The second modulo brings a negative offset into 0 to 319: -5 gives column 315, and box_row then
// (-5 - 315) / 320 = -1.
int box_column() { return static_cast<int>(((zoom_source % SCREEN_WIDTH) + SCREEN_WIDTH) % SCREEN_WIDTH); }
int box_row() { return static_cast<int>((zoom_source - box_column()) / SCREEN_WIDTH); }

// A window of n cells at scale m fits the screen, and its box the picture.
bool zoom_fits(int n, int m, int column, int row) {
    // The 3 is two frame lines and a blank one: at scale 3, 65 cells need 198 rows and fit, 66
    // need 201 and do not.
    return n >= 2 && n * m + 3 <= SCREEN_HEIGHT && column + n <= SCREEN_WIDTH && row >= 0 &&
           row + n <= SCREEN_HEIGHT;
}

// The edit mode centres the box on its cursor, also near an edge; the main
// loop's window always shows a box inside the picture, the nearest one.
void bring_box_inside() {
    const int n = zoom_cells;
    int column = box_column();
    int row = box_row();
    // A box centred on a cursor less than n / 2 columns from the left edge
    // starts left of column 0, which the offset reads as the end of the row
    // above; no box centred on a cursor starts that far right.
    if (column >= SCREEN_WIDTH - n / 2) {
        // With 40 cells, column 310 of row 49 stands for column -10 of row 50, which the clamp
        // turns into column 0.
        column -= SCREEN_WIDTH;
        ++row;
    }
    column = std::clamp(column, 0, SCREEN_WIDTH - n);
    row = std::clamp(row, 0, SCREEN_HEIGHT - n);
    zoom_source = row * SCREEN_WIDTH + column;
}

void point_pictures_at(uint8_t* picture) {
    draw_target = picture;
    engine_picture = picture;
}

}  // namespace

int zoom_window_size() { return zoom_cells * zoom_scale; }

// On the right the frame ends on column 319: a size of 120 gives 197, and 197 + 120 + 2 = 319.
int zoom_window_left() { return zoom_side == ZOOM_LEFT ? 0 : 317 - zoom_window_size(); }

void draw_zoom_marks() {
    if (!zoom_on) return;
    const int32_t far = zoom_cells - 2;
    for (const int32_t offset : {zoom_source, zoom_source + far, zoom_source + far * SCREEN_WIDTH,
                                 zoom_source + far * SCREEN_WIDTH + far})
        if (in_picture(offset)) vga_frame_buffer()[offset] ^= MARK_XOR;
}

void draw_zoom_frame() {
    const int left = zoom_window_left();
    const int size = zoom_window_size();
    for (int y = 1; y <= size + 2; ++y)
        for (int x = left + 1; x <= left + size + 2; ++x) set_pixel(x, y, 0);
    for (int i = 0; i <= size + 2; ++i) {
        set_pixel(left + i, 0, ZOOM_FRAME_COLOUR);
        set_pixel(left + i, size + 2, ZOOM_FRAME_COLOUR);
        set_pixel(left, i, ZOOM_FRAME_COLOUR);
        set_pixel(left + size + 2, i, ZOOM_FRAME_COLOUR);
    }
    draw_zoom_marks();
}

void draw_zoom_cell(uint16_t a, uint16_t b, int32_t source) {
    const int32_t offset = source + b * SCREEN_WIDTH + a;
    const uint8_t colour = in_picture(offset) ? draw_target[offset] : 0;
    // The 2 steps over the frame and the blank line; at scale 3 a one-pixel gap stays between
    // blocks, at scale 2 they touch.
    const int x = zoom_window_left() + 2 + a * zoom_scale;
    const int y = 2 + b * zoom_scale;
    set_pixel(x, y, colour);
    set_pixel(x + 1, y, colour);
    set_pixel(x, y + 1, colour);
    set_pixel(x + 1, y + 1, colour);
}

void refresh_zoom() {
    if (!zoom_on) return;
    for (uint16_t b = 0; b < zoom_cells; ++b)
        for (uint16_t a = 0; a < zoom_cells; ++a) draw_zoom_cell(a, b, zoom_source);
    if (!zoom_concurrent) return;
    const int size = zoom_window_size();
    // Spares the window's size + 3 columns: at size 120, 197 bytes are copied per row, from column
    // 123 or from column 0.
    const int beside = zoom_side == ZOOM_LEFT ? size + 3 : 0;
    uint8_t* screen = vga_frame_buffer();
    for (int y = 0; y <= size + 2; ++y)
        std::memcpy(screen + y * SCREEN_WIDTH + beside, draw_target + y * SCREEN_WIDTH + beside,
                    static_cast<size_t>(317 - size));
    const size_t below = static_cast<size_t>(size + 3) * SCREEN_WIDTH;
    std::memcpy(screen + below, draw_target + below, SCREEN_PIXELS - below);
}

void toggle_zoom() {
    if (zoom_on) {
        zoom_on = false;
        point_pictures_at(vga_frame_buffer());
        std::memcpy(vga_frame_buffer(), A_BACKUP, SCREEN_PIXELS);
        return;
    }
    bring_box_inside();
    // Saved before the frame is drawn, so that the copy has no window in it; zoom_on must be set
    // before draw_zoom_frame, or the marks are skipped.
    std::memcpy(A_BACKUP, vga_frame_buffer(), SCREEN_PIXELS);
    point_pictures_at(A_BACKUP);
    zoom_on = true;
    draw_zoom_frame();
}

void toggle_zoom_concurrent() {
    zoom_concurrent = !zoom_concurrent;
    draw_zoom_marks();
}

void resize_zoom(int step) {
    if (!zoom_on) return;
    const int n = zoom_cells + step;
    // A step that would not fit is refused.
    if (!zoom_fits(n, zoom_scale, box_column(), box_row())) return;
    zoom_cells = static_cast<uint16_t>(n);
    draw_zoom_frame();
}

void switch_zoom_scale() {
    if (!zoom_on) return;
    const int m = zoom_scale == 3 ? 2 : 3;
    // Keeps the window's size where it divides evenly: 40 cells at scale 3 and 60 at scale 2 both
    // make 120 pixels.
    const int n = zoom_scale == 3 ? 3 * zoom_cells / 2 : 2 * zoom_cells / 3;
    if (!zoom_fits(n, m, box_column(), box_row())) return;
    zoom_scale = static_cast<uint16_t>(m);
    zoom_cells = static_cast<uint16_t>(n);
    draw_zoom_frame();
}

void move_zoom_box(int dx, int dy) {
    bring_box_inside();
    if (!zoom_concurrent) draw_zoom_marks();  // off the old place
    const int n = zoom_cells;
    int column = box_column();
    int row = box_row();
    if (dx < 0 && column > 2) column -= 2;
    if (dx > 0 && column + 2 < SCREEN_WIDTH - n) column += 2;
    if (dy < 0 && row >= 2) row -= 2;
    if (dy > 0 && row + 2 < SCREEN_HEIGHT - n) row += 2;
    zoom_source = row * SCREEN_WIDTH + column;
    // The window keeps out of the box's way.
    const uint8_t side_before = zoom_side;
    if (dx > 0 && column > 127 && zoom_side == ZOOM_RIGHT) zoom_side = ZOOM_LEFT;
    if (dx < 0 && column <= 127 && zoom_side == ZOOM_LEFT) zoom_side = ZOOM_RIGHT;
    if (zoom_side != side_before && zoom_on) {
        std::memcpy(vga_frame_buffer(), draw_target, SCREEN_PIXELS);
        // draw_zoom_frame toggles the marks too, so with the call at the end there are three:
        // outside the window they end up visible, while one under the window is wiped by the
        // clearing and then toggled twice, leaving no trace.
        draw_zoom_marks();
        draw_zoom_frame();
    }
    draw_zoom_marks();
}
