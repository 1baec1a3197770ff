// SPDX-License-Identifier: MIT
// The emulated screen on the page's canvas: at most 60 frames a second,
// drawn by the rendering code the other hosts use, and only when what the
// screen shows has changed.
#pragma once

#include <cstdint>
#include <vector>

#include "host/render/console_font.h"
#include "host/live/shown_screen.h"
#include "host/machine/machine.h"
#include "host/render/screen_render.h"

// The screen as the program left it, on the canvas at its exit.
void present_final_screen();

class WebDisplay {
public:
    explicit WebDisplay(ConsoleFont font);

    // A frame when one is due; true when it was (the caller then gives the
    // browser its turn).
    bool frame_due();
    // The same for a pass of the program's loops, which reads the clock
    // only at every 16th: a pass at full speed takes microseconds.
    bool frame_due_at_pass();
    // How long until the next frame is due.
    double ms_until_frame() const;
    // How long the screen may go undrawn while the program waits for a key:
    // until the next blink phase on a text screen, else a quarter second.
    double ms_until_blink() const;
    // Draws the screen if it changed since the last frame.
    void present();
    // The last frames (a tenth of a second's worth) found nothing new to draw.
    bool idle() const { return unchanged_frames_ >= IDLE_FRAMES; }

private:
    ConsoleFont font_;
    // The frame drawn now and the one before it, to find the rows that changed.
    RgbFrame frame_;
    RgbFrame last_frame_;
    std::vector<uint8_t> rgba_;
    double next_frame_ms_ = 0;
    uint32_t passes_ = 0;
    double start_ms_ = -1;
    // What the last frame showed, and how many frames since showed the same.
    ShownScreen shown_;
    static constexpr int IDLE_FRAMES = 6;
    int unchanged_frames_ = 0;
};
