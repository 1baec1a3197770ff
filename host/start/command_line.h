// The command line both hosts share: host options first, then "--" or the
// first word that is not an option, then the program's own parameters.
#pragma once

#include <functional>
#include <string>
#include <vector>

// flag(option) takes an option without a value and says whether it knows it;
// valued(option, value) takes one with a value. Either may leave a message in
// error. The words after the host options land in program_arguments.
bool split_host_options(int argc, char** argv, const std::function<bool(const std::string&)>& flag,
                        const std::function<bool(const std::string&, const std::string&)>& valued,
                        std::vector<std::string>& program_arguments, std::string& error);

// Runs the program with its own path first, then its parameters; returns its
// exit code.
int run_program(char* program_path, std::vector<std::string>& arguments);
