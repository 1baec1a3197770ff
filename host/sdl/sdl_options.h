// SPDX-License-Identifier: MIT
// The window host's command line: host options, then the program's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/sdl/speed.h"
#include "host/sdl/window.h"

// A smaller window cannot show the 640 x 400 text screen pixel for pixel.
constexpr int SMALLEST_SCALE = 2;
constexpr int LARGEST_SCALE = 16;

struct WindowOptions {
    bool fullscreen = false;
    int scale = 3;  // the window is 320 x 240 times this, 4:3 like a monitor
    uint32_t speed = SPEED_DEFAULT;
    bool speed_given = false;  // --speed: a replay keeps it instead of the recorded pace
    bool mouse = true;
    RendererChoice renderer = RendererChoice::Auto;
    bool help = false;  // --help or -h: the usage text, and no run
    bool version = false;  // --version: the version line, and no run
    std::string record_path;  // --record: the session as a script
    std::string replay_path;  // --replay: a recording played in the window
};

// The window's options and keys, for --help.
extern const char* const WINDOW_USAGE;

// Reads the host options up to "--" or the first argument that is not one;
// the rest are the program's parameters. False with a one-line message on
// error.
bool parse_window_options(int argc, char** argv, WindowOptions& options,
                          std::vector<std::string>& program_arguments, std::string& error);
