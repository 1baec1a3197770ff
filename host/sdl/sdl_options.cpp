#include "host/sdl/sdl_options.h"

#include "host/start/command_line.h"

#include <cstdlib>

const char* const WINDOW_USAGE =
    "usage: ostrl115 [host options] [--] [program arguments]\n"
    "  --fullscreen     start in full screen (Alt+Enter switches)\n"
    "  --scale N        window of 320 x 240 times N (1 to 16; default 3)\n"
    "  --speed N|max    passes per second of the program's loops (default 70, one per\n"
    "                   VGA frame); Ctrl+F11 slower, Ctrl+F12 faster\n"
    "  --no-mouse       no mouse driver\n"
    "  --library DIR    the library in DIR\n"
    "  --help           this text and where the library is\n"
    "Ctrl+F5 saves a screenshot in the library's directory.\n";

bool parse_window_options(int argc, char** argv, WindowOptions& options,
                          std::vector<std::string>& program_arguments, std::string& error) {
    const auto flag = [&](const std::string& option) {
        if (option == "--fullscreen") options.fullscreen = true;
        else if (option == "--no-mouse") options.mouse = false;
        else if (option == "--help") options.help = true;
        else return false;
        return true;
    };
    const auto valued = [&](const std::string& option, const std::string& value) {
        if (option == "--speed") return parse_speed(value, options.speed);
        if (option == "--library") return choose_library(value, error);
        if (option != "--scale" || value.empty() || value.size() > 2 ||
            value.find_first_not_of("0123456789") != std::string::npos)
            return false;
        options.scale = std::atoi(value.c_str());
        return options.scale >= 1 && options.scale <= 16;
    };
    return split_host_options(argc, argv, flag, valued, program_arguments, error);
}
