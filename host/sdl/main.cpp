// SPDX-License-Identifier: MIT
// ostrl115: the program in a window.
#include <cstdio>
#include <string>
#include <vector>

#include "host/capture/picture_place.h"
#include "host/render/console_font.h"
#include "host/render/printable_text.h"
#include "host/start/command_line.h"
#include "host/sdl/sdl_options.h"
#include "host/sdl/window_session.h"
#include "version/version.h"

// Parses the window's options, then answers a version or help request, or loads the console font
// and hands over to the window session, whose result is the exit status. A bad command line ends
// with status 2, a font that cannot be loaded with 1. Both error texts pass through printable_text
// on their way to stderr.
int main(int argc, char** argv) {
    WindowOptions options;
    std::vector<std::string> arguments;
    std::string error;
    if (!parse_window_options(argc, argv, options, arguments, error)) {
        std::fprintf(stderr, "ostrl115: %s\n", printable_text(error).c_str());
        return 2;
    }
    // Tested before help, so with both set only the version is printed.
    if (options.version) {
        std::printf("ostrl115 %s\n", program_version());
        return 0;
    }
    if (options.help) {
        std::printf("ostrl115 %s\n%s\n%sScreenshots and captures go into %s.\n\nThe program's own command line (the "
                    "program arguments):\n",
                    program_version(), WINDOW_USAGE, library_help(argv[0]).c_str(),
                    shown_directory(picture_directory(program_library_directory(argv[0]))).c_str());
        print_program_usage();
        return 0;
    }
    // Loaded only now, so that version and help work without the font installed.
    ConsoleFont font;
    if (!load_default_console_font(font, error)) {
        std::fprintf(stderr, "ostrl115: needs the console font %s (Debian package console-setup-linux): %s\n",
                     DEFAULT_CONSOLE_FONT, printable_text(error).c_str());
        return 1;
    }
    return run_window_session(options, std::move(font), picture_directory(program_library_directory(argv[0])), argv[0],
                              std::move(arguments));
}
