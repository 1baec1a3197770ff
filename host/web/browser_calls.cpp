// SPDX-License-Identifier: MIT
#include "host/web/browser_calls.h"

#include <emscripten.h>

#include <cstdlib>

// Every wait ends in ostrelPage.resumeWhenRunning(), which never resolves
// once the page has stopped the program (a library upload replaces the
// files under it and reloads the page).

// A message port rather than a zero timeout: browsers make nested zero
// timeouts wait 4 ms, which would cost a fast run most of its time.
EM_ASYNC_JS(void, js_yield, (), { await ostrelPage.yieldOnce(); });

// The C++ caller stays suspended until both promises resolve, so a sleep can last longer than
// asked when the page holds the program back.
EM_ASYNC_JS(void, js_sleep, (double milliseconds), {
    await new Promise(resolve => setTimeout(resolve, milliseconds));
    await ostrelPage.resumeWhenRunning();
});

EM_ASYNC_JS(void, js_sleep_until_input, (double milliseconds), { await ostrelPage.sleepUntilInput(milliseconds); });

EM_JS(int, js_page_hidden, (), { return document.hidden ? 1 : 0; });

// The page gets a view of the whole frame, not a copy and not just the changed rows: rgba must
// have width * height * 4 readable bytes, 256000 for 320 x 200, whatever top and rows say.
EM_JS(void, js_show_frame_rows, (const uint8_t* rgba, int width, int height, int top, int rows), {
    ostrelPage.showFrame(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, top, rows);
});

// UTF8ToString makes a JavaScript string during the call, so the page keeps no pointer into the
// caller's std::string.
EM_JS(void, js_show_speed, (const char* label), { ostrelPage.showSpeed(UTF8ToString(label)); });
EM_JS(void, js_show_figures, (const char* title), { ostrelPage.showFigures(UTF8ToString(title)); });

EM_JS(void, js_note_keystroke, (int keystroke), { ostrel.typed.push(keystroke); });

EM_JS(void, js_show_message, (const char* message), { ostrelPage.showMessage(UTF8ToString(message)); });

EM_ASYNC_JS(void, js_open_library, (const char* directory, const char* starter, int stored), {
    await ostrelPage.openLibrary(UTF8ToString(directory), UTF8ToString(starter), stored != 0);
});

EM_ASYNC_JS(void, js_store_library, (), { await ostrelPage.storeLibrary(); });

// The promise's boolean becomes 1 or 0 because the C side declares an int; the wrapper turns it
// back into a bool.
EM_ASYNC_JS(int, js_lock_library, (int wait), { return (await ostrelPage.lockLibrary(wait != 0)) ? 1 : 0; });

EM_ASYNC_JS(void, js_unlock_library, (int changed), { await ostrelPage.unlockLibrary(changed != 0); });

// The stream in memory of the program's allocator, length first; 0 for none.
EM_ASYNC_JS(uint8_t*, js_shared_field, (), {
    const bytes = await ostrelPage.sharedField();
    if (!bytes) return 0;
    const at = _malloc(4 + bytes.length);
    HEAPU32[at >> 2] = bytes.length;
    HEAPU8.set(bytes, at + 4);
    return at;
});

// ASYNCIFY can suspend the program in only one wait at a time, so code run by a page event during
// a wait must not start another.
void browser_yield() { js_yield(); }
void browser_sleep(double milliseconds) { js_sleep(milliseconds); }
void browser_sleep_until_input(double milliseconds) { js_sleep_until_input(milliseconds); }
double browser_now_ms() { return emscripten_get_now(); }
bool browser_page_hidden() { return js_page_hidden() != 0; }
void browser_show_frame_rows(const uint8_t* rgba, int width, int height, int top, int rows) {
    js_show_frame_rows(rgba, width, height, top, rows);
}
void browser_show_speed(const std::string& label) { js_show_speed(label.c_str()); }
void browser_show_figures(const std::string& title) { js_show_figures(title.c_str()); }
// The value widens from 16 bits unsigned, so the page's log gets 0 to 65535 and no negative
// numbers.
void browser_note_keystroke(uint16_t keystroke) { js_note_keystroke(keystroke); }
void browser_show_message(const std::string& message) { js_show_message(message.c_str()); }

void browser_open_library(const char* directory, const char* starter_directory, bool stored) {
    js_open_library(directory, starter_directory, stored ? 1 : 0);
}

void browser_store_library() { js_store_library(); }
bool browser_lock_library(bool wait) { return js_lock_library(wait ? 1 : 0) != 0; }
void browser_unlock_library(bool changed) { js_unlock_library(changed ? 1 : 0); }

// Takes over the block that js_shared_field allocated. A null pointer and a block of length 0 both
// come back as an empty vector, so callers cannot tell them apart.
std::vector<uint8_t> browser_shared_field() {
    uint8_t* at = js_shared_field();
    if (at == nullptr) return {};
    uint32_t length = 0;
    // Puts the length together from its low byte up, matching WebAssembly's little-endian memory:
    // bytes 0x2C, 0x01, 0, 0 give 44 + 256 = 300.
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(at[i]) << (8 * i);
    std::vector<uint8_t> stream(at + 4, at + 4 + length);
    // The block came from the program's own malloc, called from JavaScript, so it is freed here,
    // once the vector holds its copy.
    std::free(at);
    return stream;
}
