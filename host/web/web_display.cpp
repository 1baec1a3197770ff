// SPDX-License-Identifier: MIT
#include "host/web/web_display.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/live/blink.h"
#include "host/web/browser_calls.h"

namespace {

// Draws the emulated screen on the page's canvas, at most about 60 times a second when paced by
// frame_due. A pass that finds a frame due leads to present, which skips hidden or unchanged
// screens, renders the rest as RGB and sends the differing rows as RGBA. The frame before is kept
// for that comparison, and a count of unchanged frames records how long the screen has been still.
constexpr double FRAME_MS = 1000.0 / 60;

WebDisplay* the_display = nullptr;

}  // namespace

WebDisplay::WebDisplay(ConsoleFont font) : font_(std::move(font)) { the_display = this; }

void present_final_screen() {
    if (the_display != nullptr) the_display->present();
}

bool WebDisplay::frame_due() {
    const double now = browser_now_ms();
    if (now < next_frame_ms_) return false;
    // Counted from now, not from the missed time, so a long delay is not followed by a burst of
    // frames.
    next_frame_ms_ = now + FRAME_MS;
    return true;
}

double WebDisplay::ms_until_frame() const { return std::max(0.0, next_frame_ms_ - browser_now_ms()); }

double WebDisplay::ms_until_blink() const {
    constexpr double IDLE_MS = 250;
    if (!is_text_mode(machine.video_mode) || start_ms_ < 0) return IDLE_MS;
    const double elapsed = browser_now_ms() - start_ms_;
    const double half = static_cast<double>(CURSOR_BLINK_HALF_MS);
    // Time left in the current blink half: with a half of 200 ms and 500 ms elapsed, two halves
    // are over, 100 ms of the third have passed and 100 remain.
    return std::min(IDLE_MS, half - (elapsed - half * static_cast<double>(static_cast<uint64_t>(elapsed / half))));
}

// The clock is read only on every 16th pass, as the left side is tested first.
bool WebDisplay::frame_due_at_pass() { return (++passes_ & 15) == 0 && frame_due(); }

void WebDisplay::present() {
    const double now = browser_now_ms();
    if (start_ms_ < 0) start_ms_ = now;
    const BlinkPhase phase = blink_phase_at(static_cast<uint64_t>(now - start_ms_));
    if (browser_page_hidden()) {
        // Nothing drawn is seen; the next frame of the shown tab draws
        // whatever the screen holds by then. A hidden screen counts as still,
        // so the passes sleep long.
        shown_.valid = false;
        if (unchanged_frames_ < IDLE_FRAMES) ++unchanged_frames_;
        return;
    }
    if (!screen_changed(shown_, phase)) {
        if (unchanged_frames_ < IDLE_FRAMES) ++unchanged_frames_;
        return;
    }
    unchanged_frames_ = 0;
    // The frame drawn last becomes the one to compare with, and its predecessor's buffer is drawn
    // over.
    std::swap(frame_, last_frame_);
    if (is_text_mode(machine.video_mode)) render_text(font_, phase, frame_);
    else render_graphics(frame_);
    // Only the rows that differ from the last frame go to the canvas: a
    // blinking cursor changes one line of text, not the whole screen.
    const size_t row_bytes = static_cast<size_t>(frame_.width) * 3;
    // Rows left out below keep their pixels in rgba_ from earlier frames, so it must already have
    // this frame's size.
    const bool same_size = last_frame_.width == frame_.width && last_frame_.height == frame_.height &&
                           rgba_.size() == frame_.rgb.size() / 3 * 4;
    int top = 0;
    int bottom = frame_.height;
    if (same_size) {
        auto row_same = [&](int row) {
            const size_t at = static_cast<size_t>(row) * row_bytes;
            return std::memcmp(frame_.rgb.data() + at, last_frame_.rgb.data() + at, row_bytes) == 0;
        };
        while (top < bottom && row_same(top)) ++top;
        while (bottom > top && row_same(bottom - 1)) --bottom;
        if (top == bottom) return;
    }
    rgba_.resize(frame_.rgb.size() / 3 * 4);
    const size_t first = static_cast<size_t>(top) * static_cast<size_t>(frame_.width);
    // One past the last pixel: rows 16 to 31 at width 720 give pixels 11520 up to 23040.
    const size_t end = static_cast<size_t>(bottom) * static_cast<size_t>(frame_.width);
    for (size_t i = first; i < end; ++i) {
        rgba_[i * 4] = frame_.rgb[i * 3];
        rgba_[i * 4 + 1] = frame_.rgb[i * 3 + 1];
        rgba_[i * 4 + 2] = frame_.rgb[i * 3 + 2];
        rgba_[i * 4 + 3] = 255;
    }
    browser_show_frame_rows(rgba_.data(), frame_.width, frame_.height, top, bottom - top);
}
