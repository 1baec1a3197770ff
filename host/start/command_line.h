// SPDX-License-Identifier: MIT
// The command line both hosts share: host options first, then "--" or the
// first word that is not an option, then the program's own parameters.
#pragma once

#include <functional>
#include <string>
#include <vector>

// flag(option) takes an option without a value and says whether it knows it;
// valued(option, value) takes one with a value. Either may leave a message in
// error; a message from flag() ends the reading at once (an unknown option). The words after the host options land in program_arguments.
bool split_host_options(int argc, char** argv, const std::function<bool(const std::string&)>& flag,
                        const std::function<bool(const std::string&, const std::string&)>& valued,
                        std::vector<std::string>& program_arguments, std::string& error);

// --library DIR, which every host takes: the program's library is in DIR,
// which must be a directory (else false, with a message in error).
bool choose_library(const std::string& directory, std::string& error);
// The directory the program at program_path finds its library in.
std::string program_library_directory(const char* program_path);
// For --help: that directory, and how to choose another.
std::string library_help(const char* program_path);
// The program's own usage text, as it prints it for "/?".
void print_program_usage();

// Runs the program with its own path first, then its parameters; returns its
// exit code.
int run_program(char* program_path, std::vector<std::string>& arguments);

// The screen the program starts from on DOS: the prompt where it was typed
// (C:\OSTREL>ostrl115 and its parameters), the cursor on the next row.
void show_dos_prompt(const std::vector<std::string>& arguments);
