// SPDX-License-Identifier: MIT
#include "tests/e2e/headless_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Single quotes keep the shell from expanding anything in the word. A quote inside it closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
    std::string result = "'";
    for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Binary mode keeps screen dumps byte for byte. A file that cannot be opened reads as an empty
// string, so a missing dump raises no error here.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string HeadlessRun::file(const std::string& name) const { return read_file(path(name)); }

HeadlessRun new_run_directory() {
    HeadlessRun run;
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ostrel-e2e-XXXXXX";
    run.directory = mkdtemp(pattern);
    // A link to the program in a fresh directory gives the run a private library.
    if (symlink(HEADLESS_EXECUTABLE, run.path("ostrl115-headless").c_str()) != 0) std::perror("symlink");
    return run;
}

HeadlessRun run_in_directory(const std::string& directory, const std::vector<std::string>& environment,
                             const std::string& executable, const std::vector<std::string>& arguments) {
    HeadlessRun run;
    run.directory = directory;
    std::ostringstream command;
    command << "cd " << quoted(directory) << " && env";
    // env takes its -u options before the settings.
    for (const std::string& setting : environment)
        if (setting.find('=') == std::string::npos) command << " -u " << quoted(setting);
    for (const std::string& setting : environment)
        if (setting.find('=') != std::string::npos) command << " " << quoted(setting);
    command << " " << quoted(executable);
    for (const std::string& argument : arguments) command << " " << quoted(argument);
    // The shell opens these after the cd, so both land in the run's directory, where a second run
    // overwrites them.
    command << " >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.str().c_str());
    // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512. A
    // shell that did not exit normally gives -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = run.file("stdout.txt");
    run.err = run.file("stderr.txt");
    return run;
}

void run_headless_in(HeadlessRun& run, const std::string& script, const std::vector<std::string>& host_options,
                     const std::vector<std::string>& program_arguments) {
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the program starts.
    std::ofstream(run.path("script.txt")) << script;
    std::vector<std::string> arguments{"--script", "script.txt"};
    arguments.insert(arguments.end(), host_options.begin(), host_options.end());
    arguments.push_back("--");
    arguments.insert(arguments.end(), program_arguments.begin(), program_arguments.end());
    // The result replaces the whole of run but carries the same directory on, so path() and file()
    // still work.
    run = run_in_directory(run.directory, {}, run.path("ostrl115-headless"), arguments);
}

HeadlessRun run_headless(const std::string& script, const std::vector<std::string>& host_options,
                         const std::vector<std::string>& program_arguments) {
    HeadlessRun run = new_run_directory();
    run_headless_in(run, script, host_options, program_arguments);
    return run;
}
