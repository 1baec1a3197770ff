// SPDX-License-Identifier: MIT
// Where the library lives when no option chooses. A program that runs where
// it was built, or that was copied into a folder of its own as on DOS, keeps
// its library in its own directory. An installed program's directory
// (/usr/games) is not its user's to write, so the installed build keeps the
// library in the user's data directory, made there at the first start from
// the starter library installed with the program. Which of the two a program
// is, its build decides (installed_data_directory), never the permissions it
// finds: root may write everywhere.
#pragma once

#include <string>

// The installed program's data, relative to the directory of its executable
// ("../share/ostrel-life"); empty in a program that keeps its library beside
// itself. The build defines it, once for each of the two kinds of executable.
extern const char* const installed_data_directory;

// $XDG_DATA_HOME/ostrel-life; ~/.local/share/ostrel-life when XDG_DATA_HOME
// is unset or not an absolute path.
std::string user_library_directory();
// Where this build keeps the library of the program at program_path.
std::string default_library_directory(const char* program_path);
// The starter library installed with the program, found from the running
// executable; empty in a build that keeps its library beside the program.
std::string starter_library_directory();
// The installed program's library at directory, made when missing: the
// directory is created (mode 0700) and the starter library copied in when it
// holds no library. True, doing nothing, in a build that keeps its library
// beside the program. False with library_error when it could not be made.
bool make_default_library(const std::string& directory);
