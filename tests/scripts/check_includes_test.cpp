// SPDX-License-Identifier: MIT
// scripts/check-includes on small trees of its own: every file is checked
// against the rule of its folder, and a folder with no rule fails.
#include <gtest/gtest.h>

#include <ostream>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs the include checker as a separate process on a throwaway tree and judges it by exit status
// and printed text. check_tree writes one file with one include, starts the script, collects its
// output and returns both in a CheckResult. The parameterised test feeds it one case at a time: 0
// is expected where the include is allowed and 1 where it is not.
struct CheckResult {
    int status = -1;
    std::string output;
};

// The check over a tree of one file with one include.
CheckResult check_tree(const std::string& file, const std::string& include) {
    // The process id keeps test processes that run at the same time out of each other's trees.
    // Leftovers under the same name are removed before the tree is built.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("ostrel-includes-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories((root / file).parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the script reads it. The included header is not created: the case depends on its path alone.
    std::ofstream(root / file) << "#include \"" << include << "\"\n";
    CheckResult result;
    // The quotes keep a temporary path with spaces in one piece. popen passes on standard output
    // only, so 2>&1 is needed to catch error messages too.
    FILE* pipe = ::popen((std::string(CHECK_INCLUDES_SCRIPT) + " '" + root.string() + "' 2>&1").c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
    const int wait_status = ::pclose(pipe);
    // pclose returns a wait status, not the exit code, so it has to be unpacked. A script ended by
    // a signal gives -1, which matches neither expected result.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    std::filesystem::remove_all(root);
    return result;
}

struct IncludeCase {
    const char* name;
    const char* file;
    const char* include;
    bool passes;
    const char* message;  // part of the output
};

// The case in words, for the test's name and messages.
void PrintTo(const IncludeCase& c, std::ostream* os) { *os << c.name; }

class CheckIncludes : public testing::TestWithParam<IncludeCase> {};

TEST_P(CheckIncludes, FollowsTheRules) {
    const IncludeCase& c = GetParam();
    const CheckResult result = check_tree(c.file, c.include);
    EXPECT_EQ(result.status, c.passes ? 0 : 1) << result.output;
    // Passing cases are checked for their message as well, so a script that ends with 0 but
    // reports nothing still fails.
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Trees, CheckIncludes,
    testing::Values(
        IncludeCase{"OwnFolder", "engine/a.cpp", "engine/b.h", true, "follow the dependency order"},
        IncludeCase{"AllowedFolder", "host/sdl/a.cpp", "host/live/speed.h", true, "follow the dependency order"},
        IncludeCase{"FolderWithNoRule", "gadgets/x.cpp", "engine/cells.h", false,
                    "gadgets/x.cpp: gadgets/ has no rule"},
        IncludeCase{"HostFolderWithNoRule", "host/gadgets/x.cpp", "host/machine/machine.h", false,
                    "host/gadgets/ has no rule"},
        IncludeCase{"SubfolderTakesItsFoldersRule", "engine/simd/x.h", "host/sdl/sdl_host.h", false,
                    "engine/simd/x.h:1: includes host/sdl/sdl_host.h, but engine may include only: engine"},
        IncludeCase{"SubfolderMayIncludeItsFolder", "engine/simd/x.h", "engine/cells.h", true,
                    "follow the dependency order"},
        IncludeCase{"OneFileOfAFolderOnly", "host/machine/x.cpp", "screens/zoom.h", false,
                    "host/machine may include only: screens/pc.h host/machine"},
        IncludeCase{"TheOneFileItMayInclude", "host/machine/x.cpp", "screens/pc.h", true,
                    "follow the dependency order"},
        IncludeCase{"NoHostIncludesAnother", "host/web/x.cpp", "host/sdl/speed.h", false,
                    "includes host/sdl/speed.h, but host/web may include only"},
        IncludeCase{"TestsTakeAnything", "tests/anything/x.cpp", "host/sdl/sdl_host.h", true,
                    "follow the dependency order"}),
    [](const testing::TestParamInfo<IncludeCase>& case_info) { return std::string(case_info.param.name); });

}  // namespace
