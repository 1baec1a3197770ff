// SPDX-License-Identifier: MIT
#include "host/sdl/window_session.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/render/printable_text.h"
#include "host/sdl/sdl_host.h"
#include "host/start/command_line.h"
#include "host/start/replay_host.h"
#include "host/start/script.h"
#include "host/start/session_recorder.h"

namespace {

// Closing the window ends the process from inside the program's call; the
// recording still gets what is pending.
SessionRecorder* recorder_at_exit = nullptr;

// Registered with std::atexit, which passes no arguments, so the recorder is reached through the
// file's pointer. After an ordinary return that pointer is null and nothing happens here.
void finish_recording_at_exit() {
    if (recorder_at_exit != nullptr) recorder_at_exit->finish("the run ended here");
}

}  // namespace

int run_window_session(WindowOptions options, ConsoleFont font, const std::string& picture_directory,
                       char* program_path, std::vector<std::string> arguments) {
    std::vector<ScriptItem> script;
    std::string error;
    if (!options.replay_path.empty()) {
        if (!load_script(options.replay_path, script, error)) {
            std::fprintf(stderr, "ostrl115: %s\n", printable_text(error).c_str());
            return 2;
        }
        // A recording names the arguments and the mouse it was made with.
        apply_script_settings(script, arguments, options.mouse);
    }
    SdlHost host(options, std::move(font), picture_directory);
    SessionRecorder recorder;
    std::unique_ptr<ReplayHost> replay;
    if (!options.replay_path.empty()) {
        // Speeds set by the replay go to the recorder as well as the window, so a replay that is
        // itself being recorded keeps its changes of pace.
        const auto set_speed = [&host, &recorder](uint32_t speed) {
            host.set_speed(speed);
            recorder.speed_changed(speed);
        };
        // The script is moved into the replay and must not be read from here on. The last argument
        // is true when no --speed was given.
        replay = std::make_unique<ReplayHost>(host, std::move(script), options.replay_path, set_speed,
                                              !options.speed_given);
    }
    // With a replay, the machine talks to the replay host, which is built around the window host;
    // otherwise it talks to the window host directly.
    machine_reset(replay ? static_cast<Host*>(replay.get()) : &host, DEFAULT_DOS_MEMORY, options.mouse);
    host.on_speed_set = [&](uint32_t speed) {
        if (replay) replay->person_set_speed();
        recorder.speed_changed(speed);
    };
    host.title_note = [&]() -> std::string {
        if (replay && replay->replaying()) return " - replay (a key takes over)";
        return recorder.recording() ? " - recording (Ctrl+F9 ends it)" : "";
    };
    if (!options.record_path.empty()) {
        // Runs after apply_script_settings, so recording a replay notes the arguments and mouse
        // setting taken from the script, not those of the command line.
        if (!recorder.start(options.record_path, arguments, options.mouse, options.speed, error)) {
            std::fprintf(stderr, "ostrl115: %s\n", printable_text(error).c_str());
            return 2;
        }
        machine.listener = &recorder;
        // The recorder is a local, yet the exit handler may use it: std::exit does not unwind the
        // stack, so it still exists when the run ends inside run_program.
        recorder_at_exit = &recorder;
        std::atexit(finish_recording_at_exit);
        host.on_end_recording = [&recorder] {
            if (!recorder.recording()) return;
            recorder.finish("ended by Ctrl+F9");
            std::fprintf(stderr, "ostrl115: the recording %s ended (Ctrl+F9)\n",
                         printable_text(recorder.path()).c_str());
        };
    }
    const int status = run_program(program_path, arguments);
    recorder.finish("the program ended with status " + std::to_string(status));
    // Must be cleared before returning: the handler stays registered and would otherwise reach a
    // recorder that is already destroyed.
    recorder_at_exit = nullptr;
    return status;
}
