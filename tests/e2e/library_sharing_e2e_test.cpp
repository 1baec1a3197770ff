// SPDX-License-Identifier: MIT
// Two processes change one library at the same time: the library tool
// imports in a loop while the headless program saves through its picker.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/e2e/headless_run.h"
#include "tests/support/library_bytes.h"
#include "tests/support/library_files_fixture.h"
#include "tools/library_check.h"
#include "tools/library_tool.h"

namespace {

namespace fs = std::filesystem;

// Forks a child that calls the tool's import code 100 times while the parent has the headless
// program make 100 saves in the same directory. When both have ended, the names read back from the
// index must be exactly the 200 expected, and the library check must find nothing. Every image has
// its own name, tool0 to tool99 and prog0 to prog99, so a lost change shows up as a missing name.
std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    for (const library_test::Record& record : library_test::parse_index(read_bytes(dir + "/OSTRL.NDX")))
        names.insert(record.name);
    return names;
}

TEST(LibrarySharingE2e, TheToolAndTheProgramChangingOneLibraryTogetherLoseNothing) {
    constexpr int IMPORTS = 100;
    constexpr int SAVES = 100;
    HeadlessRun run = new_run_directory();
    const std::string pattern = run.path("glider.rle");
    std::ofstream(pattern) << "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n";
    std::string script;
    for (int i = 0; i < SAVES; ++i) script += "key S\nkey F2\nline prog" + std::to_string(i) + "\n";
    script += "key Esc\n";

    const auto start = std::chrono::steady_clock::now();
    // Empties the stdio buffers before the fork, so the child inherits no pending output that it
    // could print a second time.
    std::fflush(nullptr);
    const pid_t importer = fork();
    ASSERT_GE(importer, 0);
    if (importer == 0) {
        int failures = 0;
        for (int i = 0; i < IMPORTS; ++i) {
            std::ostringstream out, err;
            const int status = run_library_tool(run.path("ostrl115-lib"),
                                                {"import", pattern, "--name", "tool" + std::to_string(i)}, out, err);
            if (status != TOOL_SUCCESS) {
                std::fprintf(stderr, "%s", err.str().c_str());
                ++failures;
            }
        }
        // Ends the child here, so it neither returns into the test runner nor runs the exit
        // handlers copied from the parent.
        _exit(failures == 0 ? 0 : 1);
    }
    run_headless_in(run, script, {}, {});
    int status = -1;
    // The child is waited for before the program's status is asserted, because a failed assertion
    // returns at once and would leave the child running.
    ASSERT_EQ(waitpid(importer, &status, 0), importer);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an import failed";

    std::set<std::string> expected;
    for (int i = 0; i < IMPORTS; ++i) expected.insert("tool" + std::to_string(i));
    for (int i = 0; i < SAVES; ++i) expected.insert("prog" + std::to_string(i));
    const std::set<std::string> names = names_in(run.directory);
    EXPECT_EQ(names, expected) << names.size() << " of " << expected.size() << " images";
    const LibraryCheck check = check_library_files(run.directory);
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(check.findings.empty()) << check.findings.front();
    EXPECT_FALSE(fs::exists(run.path("apso.dat")));
    EXPECT_FALSE(fs::exists(run.path("apso.ndx")));
    std::printf("[ report   ] %d imports and %d saves at the same time in %.2f s: %zu images in the library\n",
                IMPORTS, SAVES, seconds, names.size());
}

}  // namespace
