// SPDX-License-Identifier: MIT
#include "host/machine/pointer_motion.h"

#include "host/machine/machine.h"

// Scales each motion to picture pixels and splits the running sum into whole mickeys and a rest.
void PointerMotion::add(double dx, double dy, double shown_width, double shown_height) {
    if (shown_width <= 0 || shown_height <= 0) return;
    rest_x += dx * SCREEN_WIDTH / shown_width;
    rest_y += dy * SCREEN_HEIGHT / shown_height;
    // Truncates toward zero: -1.5 counts -1 and keeps -0.5.
    const int whole_x = static_cast<int>(rest_x);
    const int whole_y = static_cast<int>(rest_y);
    rest_x -= whole_x;
    rest_y -= whole_y;
    machine.mouse_mickeys_x += whole_x;
    machine.mouse_mickeys_y += whole_y;
}
