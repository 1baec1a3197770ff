// SPDX-License-Identifier: MIT
// What every executable says of an option it does not know: one line, the
// same in each, naming itself and where its options are listed; and the
// window without a display says only its own message.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <string>

#include "tests/e2e/headless_run.h"

namespace {

// Starts each built executable as a process of its own and compares its exit status and output
// with exact expected text. UnknownOption takes name and path from an Executable, while the two
// window tests start WINDOW_EXECUTABLE directly and vary only the environment. Each test gets a
// directory from new_run_directory, hands it to run_in_directory and removes it at the end.
struct Executable {
    const char* name;
    const char* path;
};

// The case in words, for the test's name and messages.
void PrintTo(const Executable& c, std::ostream* os) { *os << c.name; }

class UnknownOption : public testing::TestWithParam<Executable> {};

TEST_P(UnknownOption, OneLineNamingTheExecutable) {
    const Executable& executable = GetParam();
    const HeadlessRun run = new_run_directory();
    // A value after the unknown option must not change the answer: both word lists expect the same
    // line, with no mention of the 3.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--frobnicate"}, std::vector<std::string>{"--frobnicate", "3"}}) {
        const HeadlessRun result = run_in_directory(run.directory, {"DISPLAY"}, executable.path, words);
        EXPECT_EQ(result.status, 2) << executable.name;
        // Equality of the whole stream, not a search, so a second line or a usage text behind the
        // message fails too.
        EXPECT_EQ(result.err, std::string(executable.name) + ": unknown option --frobnicate (" + executable.name +
                                  " --help lists the options)\n");
        EXPECT_EQ(result.out, "");
    }
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this removal.
    std::filesystem::remove_all(run.directory);
}

INSTANTIATE_TEST_SUITE_P(EveryExecutable, UnknownOption,
                         testing::Values(Executable{"ostrl115", WINDOW_EXECUTABLE},
                                         Executable{"ostrl115-headless", HEADLESS_EXECUTABLE},
                                         Executable{"ostrl115-lib", TOOL_EXECUTABLE}),
                         [](const testing::TestParamInfo<Executable>& case_info) {
                             std::string name = case_info.param.name;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names: ostrl115-headless becomes ostrl115_headless.
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(WindowWithoutDisplay, SaysOnlyItsOwnMessage) {
    const HeadlessRun run = new_run_directory();
    // Unsetting DISPLAY alone would not do: a Wayland session or a driver named for SDL could
    // still give the program somewhere to open its window.
    const HeadlessRun result =
        run_in_directory(run.directory, {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"},
                         WINDOW_EXECUTABLE, {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ostrl115: no display to open a window on (DISPLAY is not set)\n");
    std::filesystem::remove_all(run.directory);
}

TEST(WindowWithoutDisplay, NamesADisplayThatCannotBeReached) {
    const HeadlessRun run = new_run_directory();
    // DISPLAY is set this time, and the message must repeat its value, :9876.
    const HeadlessRun result = run_in_directory(
        run.directory, {"DISPLAY=:9876", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"}, WINDOW_EXECUTABLE, {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ostrl115: no display to open a window on (the display :9876 cannot be reached)\n");
    std::filesystem::remove_all(run.directory);
}

}  // namespace
