// The library at start-up: found beside the program, its index loaded, its
// first image shown.
#pragma once

void open_library(const char* program_path);
