// SPDX-License-Identifier: MIT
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
    // A recording's stamp of the next key or line: the clock reaches it when
    // the program is given that input, not when the script comes to it.
    void stamp(uint64_t ms) { pending_stamp_ = ms; }
    void input_taken() {
        if (pending_stamp_ != 0) clock_.stamp(pending_stamp_);
        pending_stamp_ = 0;
    }
    // Completes the file and says what it holds on standard error; false
    // when it could not be written. Later calls do nothing.
    bool finish();

private:
    ConsoleFont font_;
    PassClock clock_;
    uint64_t pending_stamp_ = 0;
    std::unique_ptr<ScreenCapture> capture_;
    bool failed_ = false;
};
