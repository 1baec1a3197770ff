// SPDX-License-Identifier: MIT
#include "control/main_loop.h"

#include "state/settings.h"
#include "engine/cells.h"
#include "engine/generation.h"
#include "library_screens/save_restore.h"
#include "play/edit_mode.h"
#include "play/idle.h"
#include "screens/help.h"
#include "screens/palette.h"
#include "screens/pc.h"
#include "screens/zoom.h"

// Alternates between stepping the field and carrying out keys until ESC. run_main_loop repeats
// main_loop_pass while no key waits, then hands the key to dispatch_command_key, which steers the
// following passes through paused and step_once. Each generation's births plus deaths go to
// pattern_is_dull, and a sum that stays the same for long enough sets off the idle action.
uint16_t paused = 0;
uint16_t dull_count = 0;
uint16_t last_activity = 0;

namespace {

// Set by N on a paused field, with paused cleared; the next pass runs one generation, then pauses
// again and clears this.
uint16_t step_once = 0;

void whiten_picture() {
    // Pixels of 0 are dead cells and stay 0.
    for (int offset = 0; offset < SCREEN_PIXELS; ++offset)
        if (draw_target[offset] != 0) draw_target[offset] = 255;
}

}  // namespace

bool pattern_is_dull(uint16_t activity) {
    if (activity != last_activity) {
        dull_count = 0;
        last_activity = activity;
        return false;
    }
    // With dull_delay 3, sums of 10, 10, 10, 10 after a different one count 0, 1, 2, 3, so the
    // fourth returns true.
    ++dull_count;
    return dull_count >= dull_delay;
}

void main_loop_pass() {
    if (paused == 0) {
        ++generation_count;
        next_generation();
        // A cell is born or dies at most once in a generation, so the sum is at most 64000 and
        // fits 16 bits.
        const uint16_t activity = static_cast<uint16_t>(births + deaths);
        if (pattern_is_dull(activity)) {
            idle_action();
            // last_activity stays, so an idle action that changes nothing
            // comes again after another dull_delay generations.
            dull_count = 0;
            // Brings the list and live_cells in line with whatever A_CELLS holds now, and makes
            // the next step drop its packed copy.
            rebuild_alive();
        }
    }
    if (step_once == 1) {
        paused = 1;
        step_once = 0;
    }
    // A paused field keeps its zoom window fresh too.
    if (zoom_on) refresh_zoom();
    // The 8-bit colour wraps; 0 is the dead colour, so it is skipped.
    if (++birth_colour == 0) ++birth_colour;
}

void dispatch_command_key(KeyCode key) {
    switch (key) {
    case '+':
        resize_zoom(4);
        break;
    case '-':
        resize_zoom(-4);
        break;
    case '\\':
        switch_zoom_scale();
        break;
    case 'C':
    case 'c':
        toggle_zoom_concurrent();
        break;
    case 'D':
    case 'd':
        set_video_mode(MODE_VGA_256_KEEP);
        break;
    case 'E':
    case 'e':
        run_edit_mode();
        break;
    case 'H':
    case 'h':
    case KEY_F1:
        show_help();
        break;
    case 'L':
    case 'l':
        set_life_palette();
        break;
    case 'N':
    case 'n':
        // Tested before paused is cleared: N on a running field leaves it running.
        if (paused == 1) step_once = 1;
        paused = 0;
        break;
    case 'P':
    case 'p':
        paused = static_cast<uint16_t>(1 - paused);
        break;
    case 'R':
    case 'r':
        restore_command();
        if (zoom_on) draw_zoom_frame();
        break;
    case 'S':
    case 's':
        save_command();
        break;
    case 'W':  // no lower-case twin
        whiten_picture();
        break;
    case 'Z':
    case 'z':
        toggle_zoom();
        break;
    case KEY_HOME:
        move_zoom_box(-1, -1);
        break;
    case KEY_UP:
        move_zoom_box(0, -1);
        break;
    case KEY_PGUP:
        move_zoom_box(1, -1);
        break;
    case KEY_LEFT:
        move_zoom_box(-1, 0);
        break;
    case KEY_RIGHT:
        move_zoom_box(1, 0);
        break;
    case KEY_END:
        move_zoom_box(-1, 1);
        break;
    case KEY_DOWN:
        move_zoom_box(0, 1);
        break;
    case KEY_PGDN:
        move_zoom_box(1, 1);
        break;
    default:
        break;
    }
}

void run_main_loop() {
    paused = 0;
    step_once = 0;
    generation_count = 1;
    dull_count = 0;
    last_activity = 0;
    KeyCode last_key = 0;
    while (last_key != KEY_ESC) {
        // On the first turn key_time still holds the value set at start-up.
        resume_time = clock_ms();
        run_start += resume_time - key_time;  // leave out the time spent on the last key
        while (!key_available()) main_loop_pass();
        // Taken before the command runs: one lasting from 5000 to 8000 moves run_start on by 3000.
        key_time = clock_ms();
        last_key = read_key();
        dispatch_command_key(last_key);
    }
}
