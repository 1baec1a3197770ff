// SPDX-License-Identifier: MIT
// Runs ostrl115-headless in a fresh directory of its own, as a user would
// from a shell, and collects what it left behind.
#pragma once

#include <string>
#include <vector>

struct HeadlessRun {
    int status = -1;
    std::string out;     // standard output
    std::string err;     // standard error
    std::string directory;  // where the run took place (the program's directory)
    std::string file(const std::string& name) const;  // contents of a file there
    std::string path(const std::string& name) const { return directory + "/" + name; }
};

// A fresh directory with a link to the program, to put a library into
// before the run.
HeadlessRun new_run_directory();

// host_options come before "--", program_arguments after it. The script
// text is written to script.txt in the run's directory first.
void run_headless_in(HeadlessRun& run, const std::string& script, const std::vector<std::string>& host_options,
                     const std::vector<std::string>& program_arguments);
// Any executable, run from directory with these arguments and with the
// environment changed by `environment`: NAME=VALUE sets, a NAME alone unsets.
HeadlessRun run_in_directory(const std::string& directory, const std::vector<std::string>& environment,
                             const std::string& executable, const std::vector<std::string>& arguments);
HeadlessRun run_headless(const std::string& script, const std::vector<std::string>& host_options,
                         const std::vector<std::string>& program_arguments);
