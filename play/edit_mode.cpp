// SPDX-License-Identifier: MIT
#include "play/edit_mode.h"

#include <cstring>

#include "state/settings.h"
#include "engine/cells.h"
#include "screens/input.h"
#include "screens/help.h"
#include "screens/palette.h"
#include "screens/pc.h"
#include "screens/zoom.h"

int16_t cursor_x = 160;
int16_t cursor_y = 100;
uint16_t edit_zoom_shown = 0;

namespace {

constexpr uint8_t PEN_UP = 0;
constexpr uint8_t PEN_DOWN = 1;
constexpr uint8_t PEN_ERASER = 2;

constexpr int16_t ERASER_SIDE = 20;  // the ring spans 21 cells, the cleared square 20

// One use of the edit mode; reset on entry.
uint8_t pen_state = PEN_UP;
int16_t step_size = 5;
int16_t cursor_x_limit = SCREEN_WIDTH;
int16_t cursor_y_limit = SCREEN_HEIGHT;
int16_t anchor_x = 0;  // the cursor before the current move, while erasing
int16_t anchor_y = 0;

struct ShapeCell {
    int8_t dx;
    int8_t dy;
};

constexpr ShapeCell BLOCK[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
constexpr ShapeCell GLIDER_DOWN_RIGHT[] = {{0, 0}, {1, 0}, {2, 0}, {2, -1}, {1, -2}};
constexpr ShapeCell GLIDER_UP_RIGHT[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 2}};
constexpr ShapeCell GLIDER_DOWN_LEFT[] = {{0, 0}, {-1, 0}, {-2, 0}, {-2, -1}, {-1, -2}};
constexpr ShapeCell GLIDER_UP_LEFT[] = {{0, 0}, {-1, 0}, {-2, 0}, {-2, 1}, {-1, 2}};

uint16_t cursor_offset() { return static_cast<uint16_t>(cursor_y * SCREEN_WIDTH + cursor_x); }

// The cursor cell's byte, mark included, into the picture.
void show_cursor_cell() { draw_target[cursor_offset()] = A_CELLS[cursor_offset()]; }

void centre_zoom_box() {
    const int32_t half = zoom_cells / 2;
    zoom_source = (cursor_x - half) + (cursor_y - half) * SCREEN_WIDTH;
}

void draw_zoom_box_cells() {
    for (uint16_t b = 0; b < zoom_cells; ++b)
        for (uint16_t a = 0; a < zoom_cells; ++a) draw_zoom_cell(a, b, zoom_source);
}

template <int N>
void place_shape(const ShapeCell (&shape)[N]) {
    for (const ShapeCell& cell : shape)
        toggle_cell(static_cast<int16_t>(cursor_x + cell.dx), static_cast<int16_t>(cursor_y + cell.dy));
}

void clear_field() {
    std::memset(A_CELLS, CELL_DEAD, FIELD_CELLS);
    std::memset(draw_target, CELL_DEAD, FIELD_CELLS);
    if (edit_zoom_shown == 1) draw_zoom_frame();
}

void fill_field_at_random() {
    // Ascending offsets, one random number each, so a seed gives one field.
    for (uint16_t offset = 0; offset < FIELD_CELLS; ++offset) {
        const uint8_t cell = pc_rand() % density == 0 ? CELL_ALIVE : CELL_DEAD;
        A_CELLS[offset] = cell;
        draw_target[offset] = cell;
    }
    if (edit_zoom_shown == 1) draw_zoom_frame();
}

void switch_eraser() {
    if (pen_state == PEN_ERASER) {
        cursor_x_limit = SCREEN_WIDTH;
        cursor_y_limit = SCREEN_HEIGHT;
        repaint_from_cells();  // wipes the outline
        pen_state = PEN_UP;
        if (edit_zoom_shown == 1) draw_zoom_frame();
        return;
    }
    pen_state = PEN_ERASER;
    cursor_x_limit = SCREEN_WIDTH - ERASER_SIDE;
    cursor_y_limit = SCREEN_HEIGHT - ERASER_SIDE;
    // Pulled inside at once, so the eraser's box never reaches past the field.
    if (cursor_x < cursor_x_limit && cursor_y < cursor_y_limit) return;
    A_CELLS[cursor_offset()] &= 0xF0;
    show_cursor_cell();
    if (cursor_x >= cursor_x_limit) cursor_x = static_cast<int16_t>(cursor_x_limit - 1);
    if (cursor_y >= cursor_y_limit) cursor_y = static_cast<int16_t>(cursor_y_limit - 1);
    A_CELLS[cursor_offset()] |= CURSOR_MARK;
    show_cursor_cell();
}

void switch_zoom_shown() {
    edit_zoom_shown = static_cast<uint16_t>(1 - edit_zoom_shown);
    if (edit_zoom_shown == 1) draw_zoom_frame();  // its cells follow after the key
    else repaint_from_cells();
}

// Moves by the number keys keep 16-bit arithmetic: the step has no bounds.
void move_by_step(int dx, int dy) {
    if (dx != 0) move_dx = static_cast<int16_t>(dx * step_size);
    if (dy != 0) move_dy = static_cast<int16_t>(dy * step_size);
}

// The status screen, reached from the help page, runs generations on the
// field: the cursor mark is kept out of them and put back afterwards (the
// status screen brings A_ALIVE in line with the edits itself).
void help_from_edit_mode() {
    A_CELLS[cursor_offset()] &= CELL_ALIVE;
    show_help();
    A_CELLS[cursor_offset()] |= CURSOR_MARK;
    show_cursor_cell();
}

void carry_out_key(KeyCode key) {
    switch (key) {
    case KEY_SPACE:
        // The whole byte is set, so the mark goes with the old state.
        A_CELLS[cursor_offset()] = (A_CELLS[cursor_offset()] & CELL_ALIVE) != 0 ? CELL_DEAD : CELL_ALIVE;
        show_cursor_cell();
        break;
    case '+': step_size = static_cast<int16_t>(step_size + 1); break;
    case '-': step_size = static_cast<int16_t>(step_size - 1); break;
    case '7': move_by_step(-1, -1); break;
    case '8': move_by_step(0, -1); break;
    case '9': move_by_step(1, -1); break;
    case '4': move_by_step(-1, 0); break;
    case '6': move_by_step(1, 0); break;
    case '1': move_by_step(-1, 1); break;
    case '2': move_by_step(0, 1); break;
    case '3': move_by_step(1, 1); break;
    case KEY_HOME: move_dx = -1; move_dy = -1; break;
    case KEY_UP: move_dy = -1; break;
    case KEY_PGUP: move_dx = 1; move_dy = -1; break;
    case KEY_LEFT: move_dx = -1; break;
    case KEY_RIGHT: move_dx = 1; break;
    case KEY_END: move_dx = -1; move_dy = 1; break;
    case KEY_DOWN: move_dy = 1; break;
    case KEY_PGDN: move_dx = 1; move_dy = 1; break;
    case 'B':
    case 'b': place_shape(BLOCK); break;
    case 'G': place_shape(GLIDER_DOWN_RIGHT); break;
    case 'g': place_shape(GLIDER_UP_RIGHT); break;
    case KEY_ALT_G: place_shape(GLIDER_DOWN_LEFT); break;
    case KEY_CTRL_G: place_shape(GLIDER_UP_LEFT); break;
    case 'C':
    case 'c': clear_field(); break;
    case 'F':
    case 'f': fill_field_at_random(); break;
    case 'D':
    case 'd': pen_state = PEN_DOWN; break;
    case 'U':
    case 'u': pen_state = PEN_UP; break;
    case 'E':
    case 'e': switch_eraser(); break;
    case 'Z':
    case 'z': switch_zoom_shown(); break;
    case 'H':
    case 'h':
    case KEY_F1: help_from_edit_mode(); break;
    default: break;      // motion, and keys without a meaning here
    }
}

void move_cursor() {
    A_CELLS[cursor_offset()] &= 0xF0;
    show_cursor_cell();
    int32_t x = cursor_x + move_dx;
    int32_t y = cursor_y + move_dy;
    if (x > cursor_x_limit - 1) x = cursor_x_limit - 1;
    if (x < 0) x = 0;
    if (y > cursor_y_limit - 1) y = cursor_y_limit - 1;
    if (y < 0) y = 0;
    cursor_x = static_cast<int16_t>(x);
    cursor_y = static_cast<int16_t>(y);
    A_CELLS[cursor_offset()] |= CURSOR_MARK;
    show_cursor_cell();
}

void erase_at_cursor(bool moved) {
    if (moved) {
        // The old ring, then the square the box now covers.
        for (int16_t i = 0; i < ERASER_SIDE; ++i) {
            erase_cell(static_cast<int16_t>(anchor_x + i), anchor_y);
            erase_cell(anchor_x, static_cast<int16_t>(anchor_y + i + 1));
            erase_cell(static_cast<int16_t>(anchor_x + i + 1), static_cast<int16_t>(anchor_y + ERASER_SIDE));
            erase_cell(static_cast<int16_t>(anchor_x + ERASER_SIDE), static_cast<int16_t>(anchor_y + i));
        }
        for (int16_t i = 0; i < ERASER_SIDE; ++i)
            for (int16_t j = 0; j < ERASER_SIDE; ++j)
                erase_cell(static_cast<int16_t>(cursor_x + i), static_cast<int16_t>(cursor_y + j));
    }
    for (int16_t i = 0; i < ERASER_SIDE; ++i) {
        mark_box_cell(static_cast<int16_t>(cursor_x + i), cursor_y);
        mark_box_cell(cursor_x, static_cast<int16_t>(cursor_y + i + 1));
        mark_box_cell(static_cast<int16_t>(cursor_x + i + 1), static_cast<int16_t>(cursor_y + ERASER_SIDE));
        mark_box_cell(static_cast<int16_t>(cursor_x + ERASER_SIDE), static_cast<int16_t>(cursor_y + i));
    }
}

// The window stands in the corner away from the cursor; columns 151 to 170
// leave it where it is, so it does not flap while the cursor is mid-screen.
void keep_zoom_away_from_cursor() {
    if (cursor_x <= 150 && zoom_side == ZOOM_LEFT) zoom_side = ZOOM_RIGHT;
    else if (cursor_x > 170 && zoom_side == ZOOM_RIGHT) zoom_side = ZOOM_LEFT;
    else return;
    repaint_from_cells();
    if (edit_zoom_shown == 1) draw_zoom_frame();
}

void enter_edit_mode() {
    // Edit mode reads and changes the cell bytes throughout.
    field_cells();
    pen_state = PEN_UP;
    step_size = 5;
    cursor_x_limit = SCREEN_WIDTH;
    cursor_y_limit = SCREEN_HEIGHT;
    anchor_x = cursor_x;
    anchor_y = cursor_y;

    draw_target = vga_frame_buffer();
    engine_picture = vga_frame_buffer();
    zoom_on = false;
    repaint_from_cells();
    centre_zoom_box();
    A_CELLS[cursor_offset()] ^= CURSOR_MARK;
    show_cursor_cell();
    if (edit_zoom_shown == 1) {
        draw_zoom_frame();
        draw_zoom_box_cells();
    }
}

void leave_edit_mode() {
    A_CELLS[cursor_offset()] &= CELL_ALIVE;
    repaint_from_cells();
    set_life_palette();
    rebuild_alive();
}

}  // namespace

void toggle_cell(int16_t x, int16_t y) {
    // Beyond the top or bottom row a shape goes on round the ring, as the
    // generation step's neighbours do.
    const int32_t linear = y * SCREEN_WIDTH + x;
    const uint16_t offset = static_cast<uint16_t>((linear % FIELD_CELLS + FIELD_CELLS) % FIELD_CELLS);
    uint8_t* const cells = field_cells();
    cells[offset] ^= CELL_ALIVE;
    draw_target[offset] = cells[offset];
    // A full list loses nothing: every caller rebuilds it afterwards.
    uint16_t* const alive = alive_list();
    if (live_cells < ALIVE_CAPACITY) alive[live_cells++] = offset;
}

// The eraser keeps the cursor 20 cells from the right and bottom edges, so
// these two never reach past the field.
void mark_box_cell(int16_t x, int16_t y) { draw_target[y * SCREEN_WIDTH + x] = ERASER_COLOUR; }

void erase_cell(int16_t x, int16_t y) {
    A_CELLS[y * SCREEN_WIDTH + x] = CELL_DEAD;
    draw_target[y * SCREEN_WIDTH + x] = CELL_DEAD;
}

void repaint_from_cells() { std::memcpy(draw_target, A_CELLS, FIELD_CELLS); }

void run_edit_mode() {
    enter_edit_mode();
    for (;;) {
        const KeyCode key = read_key_or_motion();
        if (key == KEY_RETURN) break;
        carry_out_key(key);
        if (pen_state == PEN_ERASER) {
            anchor_x = cursor_x;
            anchor_y = cursor_y;
        }
        const bool moved = move_dx != 0 || move_dy != 0;
        if (moved) move_cursor();
        if (pen_state == PEN_DOWN) {
            // After every event, moved or not: a key that stays toggles again.
            A_CELLS[cursor_offset()] ^= CELL_ALIVE;
            show_cursor_cell();
        }
        if (pen_state == PEN_ERASER) erase_at_cursor(moved);
        keep_zoom_away_from_cursor();
        if (edit_zoom_shown == 1) {
            centre_zoom_box();
            draw_zoom_box_cells();
        }
        move_dx = 0;
        move_dy = 0;
    }
    leave_edit_mode();
}
