// SPDX-License-Identifier: MIT
#include "host/web/web_display.h"

#include <algorithm>

#include "host/live/blink.h"
#include "host/web/browser_calls.h"

namespace {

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
    next_frame_ms_ = now + FRAME_MS;
    return true;
}

double WebDisplay::ms_until_frame() const { return std::max(0.0, next_frame_ms_ - browser_now_ms()); }

double WebDisplay::ms_until_blink() const {
    constexpr double IDLE_MS = 250;
    if (!is_text_mode(machine.video_mode) || start_ms_ < 0) return IDLE_MS;
    const double elapsed = browser_now_ms() - start_ms_;
    const double half = static_cast<double>(CURSOR_BLINK_HALF_MS);
    return std::min(IDLE_MS, half - (elapsed - half * static_cast<double>(static_cast<uint64_t>(elapsed / half))));
}

bool WebDisplay::frame_due_at_pass() { return (++passes_ & 15) == 0 && frame_due(); }

void WebDisplay::present() {
    const double now = browser_now_ms();
    if (start_ms_ < 0) start_ms_ = now;
    const BlinkPhase phase = blink_phase_at(static_cast<uint64_t>(now - start_ms_));
    if (!screen_changed(shown_, phase)) {
        if (unchanged_frames_ < IDLE_FRAMES) ++unchanged_frames_;
        return;
    }
    unchanged_frames_ = 0;
    if (is_text_mode(machine.video_mode)) render_text(font_, phase, frame_);
    else render_graphics(frame_);
    const size_t pixels = static_cast<size_t>(frame_.width) * static_cast<size_t>(frame_.height);
    rgba_.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        rgba_[i * 4] = frame_.rgb[i * 3];
        rgba_[i * 4 + 1] = frame_.rgb[i * 3 + 1];
        rgba_[i * 4 + 2] = frame_.rgb[i * 3 + 2];
        rgba_[i * 4 + 3] = 255;
    }
    browser_show_frame(rgba_.data(), frame_.width, frame_.height);
}
