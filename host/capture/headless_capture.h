// The capture of a run without a display (--gif FILE): every picture the
// program shows, offered at each of its input services on the clock of its
// passes. Nothing happens while no capture was started.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/capture/pass_clock.h"
#include "host/capture/screen_capture.h"
#include "host/render/console_font.h"

class HeadlessCapture {
public:
    // Loads the console font for the text screens and opens the file.
    bool start(const std::string& path, const CaptureLimits& limits, std::string& error);
    void offer();
    void pass() { clock_.pass(); }
    void set_speed(uint32_t passes_per_second) { clock_.set_speed(passes_per_second); }
    void stamp(uint64_t ms) { clock_.stamp(ms); }
    // Completes the file and says what it holds on standard error; false
    // when it could not be written. Later calls do nothing.
    bool finish();

private:
    ConsoleFont font_;
    PassClock clock_;
    std::unique_ptr<ScreenCapture> capture_;
    bool failed_ = false;
};
