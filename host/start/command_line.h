// SPDX-License-Identifier: MIT
// The command line every host shares: host options first, then "--" or the
// first word that is not an option, then the program's own parameters.
#pragma once

#include <functional>
#include <string>
#include <vector>

// flag(option) takes an option without a value and says whether it knows it;
// valued(option, value) takes one of valued_options with its value. Either
// may leave a message in error; an option that is neither ends the reading
// with unknown_option_error. The words after the host options land in
// program_arguments.
bool split_host_options(int argc, char** argv, const std::string& executable,
                        const std::vector<std::string>& valued_options,
                        const std::function<bool(const std::string&)>& flag,
                        const std::function<bool(const std::string&, const std::string&)>& valued,
                        std::vector<std::string>& program_arguments, std::string& error);

// What every executable says of an option it does not know, after its name:
// "unknown option --x (ostrl115 --help lists the options)".
std::string unknown_option_error(const std::string& executable, const std::string& option);

// --library DIR, which every host takes: the program's library is in DIR,
// which must be a directory (else false, with a message in error).
bool choose_library(const std::string& directory, std::string& error);
// The directory the program at program_path finds its library in.
std::string program_library_directory(const char* program_path);
// For --help: that directory, and how to choose another.
std::string library_help(const char* program_path);
// A directory as help texts name it: absolute, without "." or a last '/'.
std::string shown_directory(const std::string& directory);
// The program's own usage text, as it prints it for "/?".
void print_program_usage();

// Runs the program with its own path first, then its parameters; returns its
// exit code.
int run_program(char* program_path, std::vector<std::string>& arguments);

// The screen the program starts from on DOS: the prompt where it was typed
// (C:\OSTREL>ostrl115 and its parameters), the cursor on the next row.
void show_dos_prompt(const std::vector<std::string>& arguments);
