// SPDX-License-Identifier: MIT
// The library at start-up: found in the directory chosen (by the host's
// --library), else where this build keeps it (library/library_home.h), its
// index loaded, its first image shown.
#pragma once

// chosen_directory null or empty: the default place, made when missing.
void open_library(const char* program_path, const char* chosen_directory);
