// SPDX-License-Identifier: MIT
// ostrl115 in a web page: the program on the emulated PC, with the page's
// keyboard, canvas and storage, or driven by a headless script for tests.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/start/command_line.h"
#include "host/start/program_field.h"
#include "host/render/console_font.h"
#include "host/start/headless_options.h"
#include "host/web/browser_calls.h"
#include "host/web/library_storage.h"
#include "host/web/page_recording.h"
#include "host/web/run_link.h"
#include "host/web/script_host.h"
#include "host/web/web_host.h"

namespace {

bool is_scripted(int argc, char** argv) {
    for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i)
        if (std::string(argv[i]) == "--script") return true;
    return false;
}

struct PageOptions {
    uint32_t speed = SPEED_DEFAULT;
    bool speed_given = false;
    bool mouse = true;
};

bool parse_page_options(int argc, char** argv, PageOptions& options, std::vector<std::string>& arguments,
                        std::string& error) {
    const auto flag = [&](const std::string& option) {
        if (option != "--no-mouse") return false;
        options.mouse = false;
        return true;
    };
    const auto valued = [&](const std::string& option, const std::string& value) {
        options.speed_given = option == "--speed";
        return option == "--speed" && parse_speed(value, options.speed);
    };
    return split_host_options(argc, argv, "ostrl115", {"--speed"}, flag, valued, arguments, error);
}

int fail(const std::string& message) {
    browser_show_message(message);
    std::fprintf(stderr, "%s\n", message.c_str());
    return STATUS_HOST_ERROR;
}

void take_shared_field() {
    std::vector<uint8_t> stream = browser_shared_field();
    if (stream.empty()) return;
    if (!is_field_stream(stream)) {
        browser_show_message("The field in this link could not be read; the program starts as usual.");
        return;
    }
    start_on_shared_field(std::move(stream));
}

int run_scripted(int argc, char** argv, ConsoleFont font) {
    HeadlessOptions options;
    std::vector<std::string> arguments;
    std::string error;
    if (!parse_headless_options(argc, argv, options, arguments, error)) return fail(error);
    std::vector<ScriptItem> script;
    if (!load_script(options.script_path, script, error)) return fail(error);
    apply_script_settings(script, arguments, options.mouse);
    WebScriptHost host(options, std::move(script), std::move(font));
    machine_reset(&host, options.dos_memory, options.mouse);
    show_dos_prompt(arguments);
    std::string path = WEB_PROGRAM_PATH;
    const int status = run_program(path.data(), arguments);
    if (!host.write_final_dumps()) return STATUS_HOST_ERROR;
    return status;
}

int run_interactive(int argc, char** argv, ConsoleFont font, std::vector<ScriptItem>* run_link) {
    PageOptions options;
    std::vector<std::string> arguments;
    std::string error;
    if (!parse_page_options(argc, argv, options, arguments, error)) return fail(error);
    if (run_link != nullptr)
        return play_run_link(std::move(*run_link), arguments, options.speed, options.speed_given, options.mouse,
                             std::move(font));
    if (page_records()) return record_session(arguments, options.speed, options.mouse, std::move(font));
    WebHost host(std::move(font), options.speed, options.mouse);
    machine_reset(&host, DEFAULT_DOS_MEMORY, options.mouse);
    show_dos_prompt(arguments);
    std::string path = WEB_PROGRAM_PATH;
    return run_program(path.data(), arguments);
}

}  // namespace

int main(int argc, char** argv) {
    ConsoleFont font;
    std::string error;
    if (!load_default_console_font(font, error)) return fail("the console font is missing: " + error);
    const bool scripted = is_scripted(argc, argv);
    // However the run ends (a script's end exits from inside the host).
    std::atexit(present_final_screen);
    // Tests run on a private copy of the starter library; people on theirs,
    // except in a run link, a recorded session or an embed.
    std::vector<ScriptItem> run_link;
    const bool replaying = !scripted && take_run_link(run_link);
    open_web_library(!scripted && !replaying && !page_records() && page_keeps_library());
    take_shared_field();
    const int status = scripted ? run_scripted(argc, argv, std::move(font))
                                : run_interactive(argc, argv, std::move(font), replaying ? &run_link : nullptr);
    // An explicit exit: the page learns the status however many times the
    // program's stack was unwound for the browser's turn.
    std::exit(status);
}
