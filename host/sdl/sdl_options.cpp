#include "host/sdl/sdl_options.h"

#include <cstdlib>

const char* const WINDOW_USAGE =
    "usage: ostrl115 [host options] [--] [program arguments]\n"
    "  --fullscreen     start in full screen (Alt+Enter switches)\n"
    "  --scale N        window of 320 x 240 times N (1 to 16; default 3)\n"
    "  --speed N|max    passes per second of the program's loops (default 70, one per\n"
    "                   VGA frame); Ctrl+F11 slower, Ctrl+F12 faster\n"
    "  --no-mouse       no mouse driver\n"
    "Ctrl+F5 saves a screenshot beside the program.\n";

bool parse_window_options(int argc, char** argv, WindowOptions& options,
                          std::vector<std::string>& program_arguments, std::string& error) {
    int index = 1;
    for (; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--") {
            ++index;
            break;
        }
        if (option.compare(0, 2, "--") != 0) break;
        if (option == "--fullscreen") {
            options.fullscreen = true;
            continue;
        }
        if (option == "--no-mouse") {
            options.mouse = false;
            continue;
        }
        if (index + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        const std::string value = argv[++index];
        if (option == "--speed" && parse_speed(value, options.speed)) continue;
        if (option == "--scale" && value.size() <= 2 && value.find_first_not_of("0123456789") == std::string::npos &&
            !value.empty()) {
            options.scale = std::atoi(value.c_str());
            if (options.scale >= 1 && options.scale <= 16) continue;
        }
        error = "unknown option or bad value: " + option + " " + value;
        return false;
    }
    for (; index < argc; ++index) program_arguments.emplace_back(argv[index]);
    return true;
}
