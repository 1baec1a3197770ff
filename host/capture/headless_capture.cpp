// SPDX-License-Identifier: MIT
#include "host/capture/headless_capture.h"

#include <cstdio>

#include "host/render/printable_text.h"

// Ties a ScreenCapture to the pass clock, so the timing follows the program's passes and stamps
// instead of real time. A capture must be started before offer or finish has any effect, and
// failed_ carries a write failure seen in offer through to finish's result.
bool HeadlessCapture::start(const std::string& path, const CaptureLimits& limits, std::string& error) {
    if (!load_default_console_font(font_, error)) {
        error = "cannot capture " + path + " without the console font: " + error;
        return false;
    }
    capture_ = std::make_unique<ScreenCapture>(font_, limits);
    return capture_->start(path, clock_.now_ms(), error);
}

void HeadlessCapture::offer() {
    if (capture_ == nullptr || !capture_->capturing()) return;
    if (capture_->offer(clock_.now_ms())) return;
    // A limit or a failed write ended it: said once, here.
    std::fprintf(stderr, "ostrl115-headless: %s\n", printable_text(capture_->message()).c_str());
    failed_ = capture_->failed();
}

bool HeadlessCapture::finish() {
    // A capture that offer saw end at a size or length limit still counts as success here.
    if (capture_ == nullptr || !capture_->capturing()) return !failed_;
    const bool written = capture_->finish(clock_.now_ms());
    std::fprintf(stderr, "ostrl115-headless: %s\n", printable_text(capture_->message()).c_str());
    failed_ = !written;
    return written;
}
