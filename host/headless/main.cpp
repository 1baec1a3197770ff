// SPDX-License-Identifier: MIT
// ostrl115-headless: the program driven by a script, for tests and replays.
#include <cstdio>
#include <string>
#include <vector>

#include "host/headless/run_link.h"
#include "host/render/whole_file.h"
#include "host/start/command_line.h"
#include "host/start/headless_host.h"
#include "host/start/headless_options.h"
#include "version/version.h"

// Runs one headless session and turns its outcome into the exit status. The version, help and link
// requests each print their answer and return before any script is loaded or the machine is
// touched. Otherwise the script is read first, since its settings may change the arguments and the
// mouse; then host, machine, prompt and capture are set up, and the program runs to its end.
// Failures on the way go to stderr and give STATUS_HOST_ERROR.
int main(int argc, char** argv) {
    HeadlessOptions options;
    std::vector<std::string> arguments;
    std::string error;
    if (!parse_headless_options(argc, argv, options, arguments, error)) {
        // One line, as every executable says what it cannot take.
        const std::string hint = " (ostrl115-headless --help lists the options)";
        // The size test comes first because the subtraction would wrap around for an error shorter
        // than the hint. An error that already ends with the hint does not get it twice.
        if (error.size() < hint.size() || error.compare(error.size() - hint.size(), hint.size(), hint) != 0) error += hint;
        std::fprintf(stderr, "ostrl115-headless: %s\n", error.c_str());
        return STATUS_HOST_ERROR;
    }
    if (options.version) {
        std::printf("ostrl115-headless %s\n", program_version());
        return 0;
    }
    if (options.help) {
        std::printf("ostrl115-headless %s\n%s%s", program_version(), HEADLESS_USAGE, library_help(argv[0]).c_str());
        return 0;
    }
    if (!options.link_path.empty()) {
        std::string text;
        std::string link;
        const std::string site = options.link_site.empty() ? DEFAULT_RUN_LINK_SITE : options.link_site;
        if (!read_whole_file(options.link_path, LARGEST_SCRIPT_BYTES, text, error)) {
            std::fprintf(stderr, "ostrl115-headless: cannot read %s: %s\n", options.link_path.c_str(), error.c_str());
            return STATUS_HOST_ERROR;
        }
        if (!make_run_link(text, site, link, error)) {
            std::fprintf(stderr, "ostrl115-headless: %s: %s\n", options.link_path.c_str(), error.c_str());
            return STATUS_HOST_ERROR;
        }
        std::printf("%s\n", link.c_str());
        return 0;
    }
    std::vector<ScriptItem> script;
    if (!options.script_path.empty() && !load_script(options.script_path, script, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return STATUS_HOST_ERROR;
    }
    // A recording names the arguments and the mouse it was made with.
    apply_script_settings(script, arguments, options.mouse);
    // The script is moved away here, so nothing below may read it.
    HeadlessHost host(options, std::move(script));
    machine_reset(&host, options.dos_memory, options.mouse);
    show_dos_prompt(arguments);
    if (!host.start_capture(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return STATUS_HOST_ERROR;
    }

    const int status = run_program(argv[0], arguments);
    // Dumps are written whatever status the program returned; if that fails, the host error
    // replaces the program's status.
    if (!host.write_final_dumps()) return STATUS_HOST_ERROR;
    return status;
}
