// ostrl115: the program in a window.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/start/command_line.h"
#include "host/render/console_font.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_options.h"

namespace {

// The directory part of the path the program was started by; without one,
// the directory of the running executable.
std::string program_directory(const char* path) {
    const std::filesystem::path started(path);
    if (started.has_parent_path()) return started.parent_path().string();
    std::error_code error;
    const std::filesystem::path running = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : running.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    WindowOptions options;
    std::vector<std::string> arguments;
    std::string error;
    if (!parse_window_options(argc, argv, options, arguments, error)) {
        std::fprintf(stderr, "ostrl115: %s\n%s", error.c_str(), WINDOW_USAGE);
        return 2;
    }
    ConsoleFont font;
    if (!load_default_console_font(font, error)) {
        std::fprintf(stderr, "ostrl115: needs the console font %s (Debian package console-setup-linux): %s\n",
                     DEFAULT_CONSOLE_FONT, error.c_str());
        return 1;
    }
    SdlHost host(options, std::move(font), program_directory(argv[0]));
    machine_reset(&host, DEFAULT_DOS_MEMORY, options.mouse);

    const int status = run_program(argv[0], arguments);
    return status;
}
