// SPDX-License-Identifier: MIT
// The window's run: the program on the window host, written to a recording
// or replaying one where the options ask for it.
#pragma once

#include <string>
#include <vector>

#include "host/render/console_font.h"
#include "host/sdl/sdl_options.h"

// The program's exit code, or 2 when a recording cannot be read or written.
int run_window_session(WindowOptions options, ConsoleFont font, const std::string& program_directory,
                       char* program_path, std::vector<std::string> arguments);
