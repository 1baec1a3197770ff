// SPDX-License-Identifier: MIT
// What the page's JavaScript calls, while the program waits in one of the
// host's turns for the browser: keys, pointer motion, speed, the screen's
// memory for tests. (Whatever runs the program's own code goes through the
// host's queue of page requests instead.)
#include <emscripten.h>

#include <string>

#include "host/machine/machine.h"
#include "host/web/web_host.h"
#include "version/version.h"

namespace {

// Bits of the modifier argument of web_key.
constexpr int SHIFT = 1, CTRL = 2, ALT = 4, META = 8, ALT_GRAPH = 16, NUM_LOCK = 32;

}  // namespace

extern "C" {

// Bit 0: the page must prevent the browser's own reaction; bits 8 up: the
// host key's action (KeyPress::Kind), for the page's own handling.
EMSCRIPTEN_KEEPALIVE int web_key(int down, const char* code, const char* key, int modifiers) {
    if (page_host == nullptr) return 0;
    BrowserKeyEvent event{code, key, (modifiers & SHIFT) != 0, (modifiers & CTRL) != 0,
                          (modifiers & ALT) != 0, (modifiers & META) != 0, (modifiers & ALT_GRAPH) != 0,
                          (modifiers & NUM_LOCK) != 0};
    const BrowserKeyResult result = down != 0 ? page_host->key_down(event) : page_host->key_up(event);
    return (result.prevent_default ? 1 : 0) | static_cast<int>(result.action) << 8;
}

EMSCRIPTEN_KEEPALIVE void web_pointer(double dx, double dy, double shown_width, double shown_height) {
    if (page_host != nullptr) page_host->pointer_motion(dx, dy, shown_width, shown_height);
}

EMSCRIPTEN_KEEPALIVE void web_speed_step(int faster) {
    if (page_host == nullptr) return;
    const uint32_t speed = page_host->speed();
    page_host->set_speed(faster != 0 ? faster_speed(speed) : slower_speed(speed));
}

EMSCRIPTEN_KEEPALIVE uint8_t* web_frame_buffer() { return vga_frame_buffer(); }
EMSCRIPTEN_KEEPALIVE uint8_t* web_text_memory() { return text_memory(); }
EMSCRIPTEN_KEEPALIVE uint8_t* web_video_mode() { return &machine.video_mode; }
EMSCRIPTEN_KEEPALIVE const char* web_version() { return program_version(); }

}  // extern "C"
