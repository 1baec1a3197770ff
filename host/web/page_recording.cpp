// SPDX-License-Identifier: MIT
#include "host/web/page_recording.h"

#include <emscripten.h>

#include "host/machine/machine.h"
#include "host/start/command_line.h"
#include "host/start/session_recorder.h"
#include "host/web/browser_calls.h"
#include "host/web/library_storage.h"
#include "host/web/web_host.h"

namespace {

// Runs the program on the page's host while a recorder, set as the machine's listener, writes the
// session to a file in memory. The recorder lives on record_session's stack, and page_recorder
// lends it to web_end_recording, which the page can call while the program is still running.
// Whichever of the two finds the recording still going finishes it and gives the page its path.
EM_JS(int, js_page_records, (), { return new URLSearchParams(location.search).has('record') ? 1 : 0; });
EM_JS(void, js_recording_started, (), { ostrelRun.recordingStarted(); });
EM_JS(void, js_recording_ended, (const char* path), { ostrelRun.recordingEnded(UTF8ToString(path)); });

SessionRecorder* page_recorder = nullptr;

}  // namespace

bool page_records() { return js_page_records() != 0; }

int record_session(std::vector<std::string> arguments, uint32_t speed, bool mouse, ConsoleFont font) {
    WebHost host(std::move(font), speed, mouse);
    machine_reset(&host, DEFAULT_DOS_MEMORY, mouse);
    show_dos_prompt(arguments);
    SessionRecorder recorder;
    std::string error;
    if (!recorder.start(PAGE_RECORDING_PATH, arguments, mouse, speed, error)) {
        // A failed start costs only the recording: the program below still runs.
        browser_show_message("The session cannot be recorded: " + error);
    } else {
        machine.listener = &recorder;
        page_recorder = &recorder;
        host.on_speed_set = [&recorder](uint32_t passes_per_second) { recorder.speed_changed(passes_per_second); };
        js_recording_started();
    }
    std::string path = WEB_PROGRAM_PATH;
    const int status = run_program(path.data(), arguments);
    // False when the button has already ended the recording, so the page isn't told twice.
    if (recorder.recording()) {
        recorder.finish("the program ended with status " + std::to_string(status));
        js_recording_ended(PAGE_RECORDING_PATH);
    }
    // The recorder dies with this function; a later press finds null and does nothing.
    page_recorder = nullptr;
    return status;
}

// The button pressed again: the recording ends, the session goes on.
extern "C" EMSCRIPTEN_KEEPALIVE void web_end_recording() {
    if (page_recorder == nullptr || !page_recorder->recording()) return;
    page_recorder->finish("ended by the page's button");
    machine.listener = nullptr;
    js_recording_ended(PAGE_RECORDING_PATH);
}
