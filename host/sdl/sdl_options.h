// The window host's command line: host options, then the program's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/sdl/speed.h"

struct WindowOptions {
    bool fullscreen = false;
    int scale = 3;  // the window is 320 x 240 times this, 4:3 like a monitor
    uint32_t speed = SPEED_DEFAULT;
    bool mouse = true;
    bool help = false;
};

extern const char* const WINDOW_USAGE;

// Reads the host options up to "--" or the first argument that is not one;
// the rest are the program's parameters. False with a message on error.
bool parse_window_options(int argc, char** argv, WindowOptions& options,
                          std::vector<std::string>& program_arguments, std::string& error);
