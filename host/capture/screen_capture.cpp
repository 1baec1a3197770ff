// SPDX-License-Identifier: MIT
#include "host/capture/screen_capture.h"

#include <algorithm>
#include <cstdio>

ScreenCapture::ScreenCapture(const ConsoleFont& font, CaptureLimits limits) : font_(font), limits_(limits) {}

bool ScreenCapture::start(const std::string& path, uint64_t time_ms, std::string& error) {
    path_ = path;
    message_.clear();
    failed_ = false;
    has_written_ = false;
    origin_ms_ = time_ms;
    frame_cs_ = newest_cs_ = written_cs_ = 0;
    capture_screen(font_, *frame_);
    *newest_ = *frame_;
    // The first frame written gives the global colour table: a scripted
    // run's starts at the prompt the program replaces at once.
    return gif_.open(path, error);
}

void ScreenCapture::summarise(const std::string& why) {
    char figures[96];
    std::snprintf(figures, sizeof figures, "%llu frames, %.2f s, %llu KB",
                  static_cast<unsigned long long>(gif_.frames()), static_cast<double>(written_cs_) / 100,
                  static_cast<unsigned long long>((gif_.bytes() + 1023) / 1024));
    message_ = path_ + ": " + figures + why;
}

bool ScreenCapture::write_frame(uint64_t end_cs) {
    const uint64_t delay = end_cs - frame_cs_;
    CaptureRect rect{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    if (has_written_) {
        rect = changed_rect(*written_, *frame_);
        // A frame the same as the last one (a picture came and went back)
        // still needs its time: one pixel of it, drawn again.
        if (rect.width == 0) rect = {0, 0, 1, 1};
    }
    std::string error;
    if (!gif_.put(*frame_, rect, static_cast<uint32_t>(delay), error)) {
        message_ = error;
        failed_ = true;
        gif_.close(error);
        return false;
    }
    std::swap(frame_, written_);
    has_written_ = true;
    written_cs_ += delay;
    return true;
}

bool ScreenCapture::end_at_limit() {
    const bool size = gif_.bytes() >= limits_.bytes;
    if (!size && written_cs_ * 10 < limits_.milliseconds) return false;
    std::string error;
    if (!gif_.close(error)) {
        message_ = error;
        failed_ = true;
        return true;
    }
    char limit[64];
    if (size) std::snprintf(limit, sizeof limit, "%llu MB", static_cast<unsigned long long>(limits_.bytes >> 20));
    else if (limits_.milliseconds % 60000 == 0)
        std::snprintf(limit, sizeof limit, "%llu minutes", static_cast<unsigned long long>(limits_.milliseconds / 60000));
    else std::snprintf(limit, sizeof limit, "%.1f s", static_cast<double>(limits_.milliseconds) / 1000);
    summarise(std::string(" - the capture ended at its limit of ") + limit);
    return true;
}

bool ScreenCapture::show_at_tick(uint64_t tick_cs) {
    if (same_picture(*newest_, *frame_)) return true;
    if (tick_cs == frame_cs_) {
        // Newer at the frame's own tick, which is not written yet.
        *frame_ = *newest_;
        return true;
    }
    if (!write_frame(tick_cs) || end_at_limit()) return false;
    *frame_ = *newest_;
    frame_cs_ = tick_cs;
    return true;
}

uint64_t ScreenCapture::newest_tick() const {
    return (newest_cs_ + SHORTEST_FRAME_CS - 1) / SHORTEST_FRAME_CS * SHORTEST_FRAME_CS;
}

bool ScreenCapture::offer(uint64_t time_ms) {
    if (!capturing()) return false;
    const uint64_t now_cs = (time_ms - origin_ms_) / 10;
    // The newest picture showed at its first tick if that came before now.
    if (newest_tick() < now_cs && !show_at_tick(newest_tick())) return false;
    capture_screen(font_, *offered_);
    if (same_picture(*offered_, *newest_)) return true;
    std::swap(newest_, offered_);
    newest_cs_ = now_cs;
    return true;
}

bool ScreenCapture::finish(uint64_t time_ms) {
    if (!capturing()) return true;
    // The screen now is the last picture, shown at the next tick.
    if (!offer(time_ms) || !show_at_tick(newest_tick())) return !failed_;
    const uint64_t now_cs = (time_ms - origin_ms_) / 10;
    if (!write_frame(std::max(now_cs, frame_cs_ + SHORTEST_FRAME_CS))) return false;
    std::string error;
    if (!gif_.close(error)) {
        message_ = error;
        failed_ = true;
        return false;
    }
    summarise("");
    return true;
}
