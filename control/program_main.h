// SPDX-License-Identifier: MIT
// The program's entry point, called by either host's main(), with the
// start-up's state and the shutdown that undoes it.
#pragma once

#include <cstdint>
#include <string>

constexpr uint16_t ALIVE_PARAGRAPHS = 8005;
constexpr uint16_t FIELD_PARAGRAPHS = 4002;  // A_EXIST, A_CELLS and A_BACKUP

constexpr int EXIT_NORMAL = 0;
constexpr int EXIT_AFTER_GRAPHICS = 1;   // the display was switched already
constexpr int EXIT_BEFORE_GRAPHICS = 15;

extern uint8_t saved_video_mode;

// Puts the saved video mode back and releases the memory.
void shutdown();

// The library's directory that the host's --library chose; empty: where this
// build keeps it (library/library_home.h).
extern std::string library_option;
// Where the program at program_path finds its library.
std::string library_location(const char* program_path);

// argv[0] is the program's path (the library's place follows from it); up to
// four parameters follow. Returns the exit code.
int program_main(int argc, char** argv);
