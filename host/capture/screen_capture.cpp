#include "host/capture/screen_capture.h"

#include <algorithm>
#include <cstdio>

ScreenCapture::ScreenCapture(const ConsoleFont& font, CaptureLimits limits) : font_(font), limits_(limits) {}

bool ScreenCapture::start(const std::string& path, uint64_t time_ms, std::string& error) {
    path_ = path;
    message_.clear();
    failed_ = false;
    has_written_ = false;
    has_pending_ = true;
    origin_ms_ = time_ms;
    pending_start_cs_ = 0;
    written_cs_ = 0;
    capture_screen(font_, *pending_);
    // The global colour table is the palette the capture starts in, which
    // a run keeps: only frames in another carry one of their own.
    return gif_.open(path, pending_->palette, error);
}

void ScreenCapture::summarise(const std::string& why) {
    char figures[96];
    std::snprintf(figures, sizeof figures, "%llu frames, %.1f s, %llu KB",
                  static_cast<unsigned long long>(gif_.frames()), static_cast<double>(written_cs_) / 100,
                  static_cast<unsigned long long>((gif_.bytes() + 1023) / 1024));
    message_ = path_ + ": " + figures + why;
}

bool ScreenCapture::write_pending(uint64_t end_cs) {
    const uint64_t delay = end_cs - pending_start_cs_;
    CaptureRect rect{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    if (has_written_) {
        rect = changed_rect(*written_, *pending_);
        // A picture the same as the last frame still needs its time: one
        // pixel of it, drawn again.
        if (rect.width == 0) rect = {0, 0, 1, 1};
    }
    std::string error;
    if (!gif_.put(*pending_, rect, static_cast<uint32_t>(delay), error)) {
        message_ = error;
        failed_ = true;
        return false;
    }
    std::swap(pending_, written_);
    has_written_ = true;
    has_pending_ = false;
    written_cs_ += delay;
    return true;
}

bool ScreenCapture::offer(uint64_t time_ms) {
    if (!capturing()) return false;
    const uint64_t now_cs = (time_ms - origin_ms_) / 10;
    capture_screen(font_, *offered_);
    if (same_picture(*offered_, *pending_)) return true;
    if (now_cs < pending_start_cs_ + SHORTEST_FRAME_CS) {
        // Too soon for a frame of its own: the newer picture takes the place.
        std::swap(pending_, offered_);
        return true;
    }
    if (!write_pending(now_cs)) {
        std::string ignored;
        gif_.close(ignored);
        return false;
    }
    std::swap(pending_, offered_);
    pending_start_cs_ = now_cs;
    has_pending_ = true;
    if (gif_.bytes() >= limits_.bytes || written_cs_ * 10 >= limits_.milliseconds) {
        const bool size = gif_.bytes() >= limits_.bytes;
        // The picture that came at the limit closes the file.
        finish(time_ms);
        char limit[64];
        if (size) std::snprintf(limit, sizeof limit, "%llu MB", static_cast<unsigned long long>(limits_.bytes >> 20));
        else std::snprintf(limit, sizeof limit, "%llu minutes", static_cast<unsigned long long>(limits_.milliseconds / 60000));
        summarise(std::string(" - the capture ended at its limit of ") + limit);
        return false;
    }
    return true;
}

bool ScreenCapture::finish(uint64_t time_ms) {
    if (!capturing()) return true;
    // The screen now is the last picture.
    if (!offer(time_ms)) return !failed_;
    const uint64_t now_cs = (time_ms - origin_ms_) / 10;
    bool written = true;
    if (has_pending_) written = write_pending(std::max(now_cs, pending_start_cs_ + SHORTEST_FRAME_CS));
    std::string error;
    if (!gif_.close(error) && written) {
        message_ = error;
        failed_ = true;
        written = false;
    }
    if (written) summarise("");
    return written;
}
