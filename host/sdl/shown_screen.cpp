// SPDX-License-Identifier: MIT
#include "host/sdl/shown_screen.h"

#include "host/machine/machine.h"

namespace {

// Compares the emulated machine with the copy in a ShownScreen and renews the copy in the same
// call, so a caller told true has to draw: the next call no longer sees that change.
bool any_blinking_character() {
    for (size_t i = 1; i < machine.text.size(); i += 2)
        if ((machine.text[i] & 0x80) != 0) return true;
    return false;
}

}  // namespace

bool screen_changed(ShownScreen& shown, BlinkPhase phase) {
    bool changed = !shown.valid || shown.video_mode != machine.video_mode;
    shown.valid = true;
    shown.video_mode = machine.video_mode;
    if (!is_text_mode(machine.video_mode)) {
        // The graphics and text branches each renew only their own fields; a new video mode
        // therefore counts as a change by itself, whatever the stale fields hold.
        if (changed || shown.vga != machine.vga || shown.dac != machine.dac) {
            shown.vga = machine.vga;
            shown.dac = machine.dac;
            return true;
        }
        return false;
    }
    const bool cursor_shown = machine.cursor_visible && phase.cursor_visible;
    // Hidden blinking characters: the phase matters only where one blinks.
    const bool blinking_shown = phase.characters_visible || !any_blinking_character();
    changed = changed || shown.text != machine.text || shown.cursor_shown != cursor_shown ||
              shown.blinking_shown != blinking_shown;
    // A hidden cursor may move without a redraw; when it reappears, cursor_shown differs.
    if (cursor_shown) changed = changed || shown.cursor_row != machine.cursor_row || shown.cursor_column != machine.cursor_column;
    shown.text = machine.text;
    shown.cursor_row = machine.cursor_row;
    shown.cursor_column = machine.cursor_column;
    shown.cursor_shown = cursor_shown;
    shown.blinking_shown = blinking_shown;
    return changed;
}
