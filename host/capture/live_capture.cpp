// SPDX-License-Identifier: MIT
#include "host/capture/live_capture.h"

#include "host/capture/picture_place.h"

// Switches a capture on or off with one call and passes on ScreenCapture's messages. Pictures
// offered while none runs are ignored.
bool LiveCapture::toggle(const std::string& directory, uint64_t now_ms, std::string& message) {
    if (capturing()) return finish(now_ms, message);
    std::string path;
    if (!next_picture_path(directory, "gif", path, message)) return false;
    if (!capture_.start(path, now_ms, message)) return false;
    message = "capturing " + path;
    return true;
}

bool LiveCapture::offer(uint64_t now_ms, std::string& message) {
    if (!capturing()) return true;
    if (capture_.offer(now_ms)) return true;
    message = capture_.message();
    return false;
}

bool LiveCapture::finish(uint64_t now_ms, std::string& message) {
    // With nothing to end, message stays as the caller left it, and false here doesn't mean a
    // failed write.
    if (!capturing()) return false;
    const bool written = capture_.finish(now_ms);
    message = capture_.message();
    return written;
}
