// SPDX-License-Identifier: MIT
// The page's animated capture (the Capture button, or Ctrl+F6): made by the
// same capture code as the window's, in the page's memory, and handed to
// the page to download when it ends.
#pragma once

#include "host/capture/live_capture.h"
#include "host/render/console_font.h"

class PageCapture {
public:
    explicit PageCapture(ConsoleFont font) : font_(std::move(font)), capture_(font_) {}

    void toggle(double now_ms);
    // A frame the page drew.
    void offer(double now_ms);
    // At the end of the run.
    void end(double now_ms);

private:
    // The file is downloaded and removed; the page says what happened.
    void ended(const std::string& message, bool written);

    ConsoleFont font_;
    LiveCapture capture_;
};
