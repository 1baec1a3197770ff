// SPDX-License-Identifier: MIT
#include "play/idle.h"

#include <cstring>

#include "state/settings.h"
#include "engine/cells.h"
#include "library/library_files.h"
#include "library_screens/save_restore.h"
#include "play/edit_mode.h"
#include "screens/pc.h"
#include "screens/text_screen.h"
#include "screens/zoom.h"

namespace {

// A square of rand_size cells in the middle of the field, filled column by
// column, one cell in density live. Cells beyond the field's edges (a size
// above 200) still draw their random number but are not written.
void random_fill() {
    clear_screen_and_cells();
    // Behind an open zoom window the picture lives in A_BACKUP: clear it too,
    // so that no old cells remain there.
    if (zoom_on) std::memset(A_BACKUP, 0, SCREEN_PIXELS);
    const int side = rand_size;
    const int left = (SCREEN_WIDTH - side) / 2;
    const int top = (SCREEN_HEIGHT - side) / 2;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const int r = pc_rand();
            const int x = left + i;
            const int y = top + j;
            if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT) continue;
            const uint8_t cell = r % density == 0 ? CELL_ALIVE : CELL_DEAD;
            A_CELLS[y * SCREEN_WIDTH + x] = cell;
            draw_target[y * SCREEN_WIDTH + x] = cell;
        }
    // The clear wiped the window; its cells follow at the next refresh.
    if (zoom_on) draw_zoom_frame();
}

constexpr uint32_t SHAPE_COUNT = 5;

// The four gliders of the edit mode and the R-pentomino, cell by cell as
// (column, row) from the reference cell, rows growing downwards.
constexpr int8_t SHAPES[SHAPE_COUNT][5][2] = {
    {{0, 0}, {-1, 0}, {-2, 0}, {-2, -1}, {-1, -2}},  // glider travelling down and left
    {{0, 0}, {1, 0}, {2, 0}, {2, -1}, {1, -2}},      // glider travelling down and right
    {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 2}},        // glider travelling up and right
    {{0, 0}, {-1, 0}, {-2, 0}, {-2, 1}, {-1, 2}},    // glider travelling up and left
    {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, -1}},       // R-pentomino
};

// Toggled cell by cell: a shape dropped onto live cells kills them.
void place_shape(uint32_t shape, int x, int y) {
    for (const auto& cell : SHAPES[shape])
        toggle_cell(static_cast<int16_t>(x + cell[0]), static_cast<int16_t>(y + cell[1]));
}

}  // namespace

void clear_screen_and_cells() {
    std::memset(vga_frame_buffer(), 0, SCREEN_PIXELS);
    std::memset(field_cells(), 0, FIELD_CELLS);
}

uint8_t next_idle_image = 0;

void idle_action() {
    // Every idle action uses up these two random numbers first, whatever the
    // mode, so a run's random sequence does not depend on the mode.
    const int x = pc_rand() % 300 + 10;
    const int y = pc_rand() % 180 + 10;
    switch (idle_mode) {
    case IDLE_RANDOM_SHAPES:
        place_shape(bios_tick_count() % SHAPE_COUNT, x, y);
        break;
    case IDLE_NEXT_FILE: {
        // The library as it is now, since another program may have changed
        // it since the last image: the next one of what is there. An empty
        // library, or one that cannot be read, has nothing to show.
        PatternEntry entry{};
        if (!read_image_in_turn(next_idle_image, &entry)) break;
        show_stream(entry.length);
        next_idle_image = static_cast<uint8_t>((next_idle_image % pattern_count + 1) % pattern_count);
        break;
    }
    case IDLE_RANDOM_FILL:
        random_fill();
        break;
    default:
        break;
    }
}
