// SPDX-License-Identifier: MIT
#include "host/start/command_line.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "control/program_main.h"
#include "host/machine/machine.h"
#include "state/settings.h"

#include <algorithm>

std::string unknown_option_error(const std::string& executable, const std::string& option) {
    return "unknown option " + option + " (" + executable + " --help lists the options)";
}

// The caller must pass an empty error: text left in it would make the first option that flag()
// declines end the reading without a message of its own. For "--library DIR -- /x", flag()
// declines --library, valued() gets it with DIR, "--" is dropped and "/x" becomes a program
// argument.
bool split_host_options(int argc, char** argv, const std::string& executable,
                        const std::vector<std::string>& valued_options,
                        const std::function<bool(const std::string&)>& flag,
                        const std::function<bool(const std::string&, const std::string&)>& valued,
                        std::vector<std::string>& program_arguments, std::string& error) {
    int index = 1;
    for (; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--") {
            ++index;
            break;
        }
        // Only two dashes mark a host option, so a word like "-x" ends the reading here and goes
        // to the program, along with everything after it.
        if (option.compare(0, 2, "--") != 0) break;
        if (flag(option)) continue;
        // flag() knew the option for no option at all.
        if (!error.empty()) return false;
        if (std::find(valued_options.begin(), valued_options.end(), option) == valued_options.end()) {
            error = unknown_option_error(executable, option);
            return false;
        }
        if (index + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        // The next word is taken as the value whatever it looks like, even "--" or another option.
        const std::string value = argv[++index];
        if (!valued(option, value)) {
            // A message left by valued() is more exact, so the general one only fills the gap.
            if (error.empty()) error = "unknown option or bad value: " + option + " " + value;
            return false;
        }
    }
    // Words are appended; whatever program_arguments already held stays in front.
    for (; index < argc; ++index) program_arguments.emplace_back(argv[index]);
    return true;
}

void print_program_usage() { print_usage(); }

// The argv entries point into the strings of arguments, so that vector must stay unchanged until
// program_main returns. With two parameters argv has four entries, the last one null as in C, and
// the count passed is 3.
int run_program(char* program_path, std::vector<std::string>& arguments) {
    std::vector<char*> argv{program_path};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int status = program_main(static_cast<int>(argv.size() - 1), argv.data());
    std::fflush(stdout);
    return status;
}

bool choose_library(const std::string& directory, std::string& error) {
    std::error_code failure;
    // The error_code form does not throw: a path that cannot be examined is reported like a
    // missing one, and library_option keeps its earlier value.
    if (!std::filesystem::is_directory(directory, failure)) {
        error = "--library " + directory + ": no such directory";
        return false;
    }
    library_option = directory;
    return true;
}

std::string program_library_directory(const char* program_path) { return library_location(program_path); }

// Works on the text of the path, so symbolic links are not resolved. "/games/../lib/" normalizes
// to "/lib/", whose empty file name is then cut to give "/lib". The root "/" has no relative part
// and is left whole.
std::string shown_directory(const std::string& directory) {
    std::error_code failure;
    std::filesystem::path shown = std::filesystem::absolute(directory, failure);
    if (failure) return directory;
    // "/games/." and "/games/" are "/games".
    shown = shown.lexically_normal();
    if (shown.has_relative_path() && !shown.has_filename()) shown = shown.parent_path();
    return shown.string();
}

std::string library_help(const char* program_path) {
    return "The library (OSTRL.DAT and OSTRL.NDX) is in " + shown_directory(library_location(program_path)) +
           "; --library DIR takes the one in DIR.\n";
}

void show_dos_prompt(const std::vector<std::string>& arguments) {
    std::string prompt = "C:\\OSTREL>ostrl115";
    for (const std::string& argument : arguments) prompt += " " + argument;
    for (char character : prompt) console_echo(character);
    console_echo('\r');
    console_echo('\n');
}
