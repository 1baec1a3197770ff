// SPDX-License-Identifier: MIT
// The capture of a host a person watches (the window, the page): a key
// starts and ends it, the real clock times it, and the host offers each
// picture it draws.
#pragma once

#include <cstdint>
#include <string>

#include "host/capture/screen_capture.h"
#include "host/render/console_font.h"

class LiveCapture {
public:
    explicit LiveCapture(const ConsoleFont& font, CaptureLimits limits = {}) : capture_(font, limits) {}

    // Starts a capture into the next free ostrl115-NNNN.gif of directory, or
    // ends the one that runs. message says what happened, naming the file.
    // True when a file was written or started.
    bool toggle(const std::string& directory, uint64_t now_ms, std::string& message);
    // A picture the host drew at now_ms. False when the capture ended here
    // (at a limit, or a write failed), with message saying so.
    bool offer(uint64_t now_ms, std::string& message);
    // Ends a capture that runs (at the end of the run); message as toggle's.
    bool finish(uint64_t now_ms, std::string& message);
    bool capturing() const { return capture_.capturing(); }
    const std::string& path() const { return capture_.path(); }
    bool failed() const { return capture_.failed(); }

private:
    ScreenCapture capture_;
};
