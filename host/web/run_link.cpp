// SPDX-License-Identifier: MIT
#include "host/web/run_link.h"

#include <emscripten.h>

#include <cstdlib>

#include "host/machine/machine.h"
#include "host/start/command_line.h"
#include "host/start/replay_host.h"
#include "host/web/library_storage.h"
#include "host/web/web_host.h"

namespace {

// The recording's text, inflated by the page, in the program's allocator,
// its length first; 0 for none (the page has said why).
EM_ASYNC_JS(uint8_t*, js_run_link, (), {
    const bytes = await ostrelRun.runLink();
    if (!bytes) return 0;
    const at = _malloc(4 + bytes.length);
    HEAPU32[at >> 2] = bytes.length;
    HEAPU8.set(bytes, at + 4);
    return at;
});

EM_JS(void, js_run_refused, (const char* why), { ostrelRun.refused(UTF8ToString(why)); });
EM_JS(void, js_replay_started, (int at_recorded_pace), { ostrelRun.started(at_recorded_pace !== 0); });
EM_JS(void, js_replay_ended, (const char* why, int played_whole), {
    ostrelRun.ended(UTF8ToString(why), played_whole !== 0);
});
EM_JS(int, js_page_keeps_library, (), { return document.body.classList.contains('embed') ? 0 : 1; });

}  // namespace

bool page_keeps_library() { return js_page_keeps_library() != 0; }

// Waits for the page's bytes, copies them out and parses them. Each refusal tells the page why and
// returns false, upon which main starts an ordinary session instead of a replay; items may then
// still hold entries, which main doesn't play.
bool take_run_link(std::vector<ScriptItem>& items) {
    uint8_t* at = js_run_link();
    if (at == nullptr) return false;
    uint32_t length = 0;
    // The length comes lowest byte first: 2C 01 00 00 gives 0x2C + 0x01 * 256 = 300.
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(at[i]) << (8 * i);
    const std::string text(reinterpret_cast<const char*>(at + 4), length);
    // The block was allocated with _malloc on the JavaScript side and is this function's to free;
    // text holds its own copy by now.
    std::free(at);
    std::string error;
    items.clear();
    if (!parse_script(text, items, error)) {
        js_run_refused(error.c_str());
        return false;
    }
    // A page writes no dump files.
    for (const ScriptItem& item : items)
        if (item.kind == ItemKind::Dump) {
            js_run_refused(("script line " + std::to_string(item.line_number) + ": the page writes no files ('" +
                            describe_item(item) + "')")
                               .c_str());
            return false;
        }
    return true;
}

int play_run_link(std::vector<ScriptItem> items, std::vector<std::string> arguments, uint32_t speed, bool speed_given,
                  bool mouse, ConsoleFont font) {
    // Must come before the host, the reset and the prompt, which use the mouse setting and
    // arguments the recording may change, and before items is moved into the replay.
    apply_script_settings(items, arguments, mouse);
    WebHost host(std::move(font), speed, mouse);
    // The recording's speed items set the pace as the person's choice does,
    // but only the person's choice ends the recorded pace.
    bool recording_sets_speed = false;
    ReplayHost replay(
        host, std::move(items), "the link",
        [&](uint32_t passes_per_second) {
            // Up just for this call, so that on_speed_set below doesn't take a recorded speed for
            // the person's own choice.
            recording_sets_speed = true;
            host.set_speed(passes_per_second);
            recording_sets_speed = false;
        },
        !speed_given);
    host.on_speed_set = [&](uint32_t) {
        if (!recording_sets_speed) replay.person_set_speed();
    };
    // Fractions of a millisecond are dropped: 1234.9 becomes 1234.
    replay.pace_clock_ms = [&host] { return static_cast<uint64_t>(host.unheld_ms()); };
    replay.rest = [&host](uint64_t ms_left) { host.rest(static_cast<double>(ms_left)); };
    replay.on_hand_over = [](const std::string& why, bool played_whole) { js_replay_ended(why.c_str(), played_whole); };
    js_replay_started(speed_given ? 0 : 1);
    // The machine is given the replay, not host itself. The replay's callbacks refer to host,
    // which is declared first and so is destroyed after it.
    machine_reset(&replay, DEFAULT_DOS_MEMORY, mouse);
    show_dos_prompt(arguments);
    std::string path = WEB_PROGRAM_PATH;
    return run_program(path.data(), arguments);
}

// A call while there is no host is dropped, not remembered for a later one.
extern "C" EMSCRIPTEN_KEEPALIVE void web_hold(int held) {
    if (page_host != nullptr) page_host->hold(held != 0);
}
