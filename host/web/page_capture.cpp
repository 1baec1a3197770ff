// SPDX-License-Identifier: MIT
#include "host/web/page_capture.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdio>

#include "host/web/browser_calls.h"

namespace {

// Captures live in the page's memory until they are downloaded.
constexpr const char* CAPTURE_DIRECTORY = "/captures";

EM_JS(void, js_capture_started, (), { ostrelPage.captureStarted(); });
EM_JS(void, js_capture_ended, (const char* path, int written), {
    ostrelPage.captureEnded(written ? UTF8ToString(path) : null);
});

}  // namespace

void PageCapture::toggle(double now_ms) {
    // Read before the toggle, which may change it: afterwards it tells the end of a capture,
    // reported through ended, from an attempt to start one.
    const bool was_capturing = capture_.capturing();
    std::string message;
    const bool done = capture_.toggle(CAPTURE_DIRECTORY, static_cast<uint64_t>(now_ms), message);
    if (was_capturing) {
        ended(message, done);
        return;
    }
    browser_show_message(done ? "Capturing: Ctrl+F6 or the button ends it, and the GIF downloads." : message);
    if (done) js_capture_started();
}

void PageCapture::offer(double now_ms) {
    std::string message;
    // A false return means the capture is over, so the page is told at once; failed then decides
    // whether it gets a path or null.
    if (!capture_.offer(static_cast<uint64_t>(now_ms), message)) ended(message, !capture_.failed());
}

void PageCapture::end(double now_ms) {
    if (!capture_.capturing()) return;
    std::string message;
    // The message is passed by reference, so ended sees the text finish puts there, whichever
    // argument is evaluated first.
    ended(message, capture_.finish(static_cast<uint64_t>(now_ms), message));
}

void PageCapture::ended(const std::string& message, bool written) {
    // The page's memory is no place a person knows: the file's name alone.
    const std::string prefix = std::string(CAPTURE_DIRECTORY) + "/";
    // Searching from position 0 matches only at the start: "/captures/a.gif" is shown as "a.gif",
    // any other message whole.
    browser_show_message(message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message);
    js_capture_ended(capture_.path().c_str(), written ? 1 : 0);
}
