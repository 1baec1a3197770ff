// SPDX-License-Identifier: MIT
// --version of every executable, as built and as installed: one line of the
// executable's name and the build's version, status 0, nothing else done;
// --help starts with the same line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/headless_run.h"

namespace {

struct Executable {
    const char* name;
    const char* path;
};

const std::vector<Executable>& executables() {
    static const std::vector<Executable> table = {
        {"ostrl115", WINDOW_EXECUTABLE},
        {"ostrl115-headless", HEADLESS_EXECUTABLE},
        {"ostrl115-lib", TOOL_EXECUTABLE},
        {"ostrl115", INSTALLED_WINDOW_EXECUTABLE},
        {"ostrl115-headless", INSTALLED_HEADLESS_EXECUTABLE},
        {"ostrl115-lib", INSTALLED_TOOL_EXECUTABLE},
    };
    return table;
}

// What the build wrote (cmake/describe_version.cmake).
std::string build_version() {
    std::ifstream file(OSTREL_VERSION_FILE);
    std::string version;
    std::getline(file, version);
    return version;
}

std::string scratch_directory() {
    char pattern[] = "/tmp/ostrel-version-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "";
}

// No display: --version must not need one, nor touch a library.
const std::vector<std::string> NO_DISPLAY = {"DISPLAY", "WAYLAND_DISPLAY", "HOME=/nonexistent", "XDG_DATA_HOME"};

}  // namespace

TEST(Version, TheBuildsVersionIsTheProjectsOrNamesTheCommit) {
    const std::regex form(std::regex_replace(OSTREL_PROJECT_VERSION, std::regex("\\."), "\\.") +
                          "(\\+git\\.[0-9a-f]{7}|\\+unknown)?");
    EXPECT_TRUE(std::regex_match(build_version(), form)) << build_version();
}

TEST(Version, EveryExecutablePrintsItsNameAndTheVersion) {
    const std::string directory = scratch_directory();
    for (const Executable& executable : executables()) {
        SCOPED_TRACE(executable.path);
        const HeadlessRun run = run_in_directory(directory, NO_DISPLAY, executable.path, {"--version"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, std::string(executable.name) + " " + build_version() + "\n");
        EXPECT_EQ(run.err, "");
    }
    // Nothing was run: no library appeared.
    EXPECT_EQ(access((directory + "/OSTRL.NDX").c_str(), F_OK), -1);
    std::filesystem::remove_all(directory);
}

TEST(Version, HelpStartsWithTheVersionLine) {
    const std::string directory = scratch_directory();
    for (const Executable& executable : executables()) {
        SCOPED_TRACE(executable.path);
        const HeadlessRun run = run_in_directory(directory, NO_DISPLAY, executable.path, {"--help"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), std::string(executable.name) + " " + build_version() + "\n");
    }
    std::filesystem::remove_all(directory);
}

TEST(Version, TheHostsTakeItAmongTheirOptionsAndLeaveItToTheProgramAfterTheirs) {
    const std::string line = "ostrl115-headless " + build_version() + "\n";
    const HeadlessRun among = run_headless("", {"--no-mouse", "--version", "--ticks", "5"}, {});
    EXPECT_EQ(among.status, 0);
    EXPECT_EQ(among.out, line);
    // After "--" it is the program's parameter, which the program does not
    // know: it runs, here until the script's Esc.
    const HeadlessRun program = run_headless("key Esc\n", {}, {"--version"});
    EXPECT_EQ(program.status, 0);
    EXPECT_EQ(program.out.find(line), std::string::npos);
}
