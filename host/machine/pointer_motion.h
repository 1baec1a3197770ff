// SPDX-License-Identifier: MIT
// Pointer motion on a screen into the mouse driver's counters. One mickey is
// one pixel of the 320 x 200 picture as it is shown, so the edit cursor
// follows the pointer cell for cell at any size; the fractions of a mickey
// carry over to the next motion.
#pragma once

struct PointerMotion {
    double rest_x = 0;
    double rest_y = 0;
    // Motion of (dx, dy) screen pixels over a picture shown shown_width x
    // shown_height pixels large, added to machine.mouse_mickeys_x/y.
    void add(double dx, double dy, double shown_width, double shown_height);
};
