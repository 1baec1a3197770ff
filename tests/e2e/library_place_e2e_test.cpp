// SPDX-License-Identifier: MIT
// Where the programs keep the library, run as a user runs them: the
// installed build (as cmake --install and the package put it, from the
// build's stage/) in the user's data directory, made from the starter
// library at the first start; the build tree's beside itself; --library and
// the tool's --dir wherever they say.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/headless_run.h"
#include "tests/support/library_bytes.h"

namespace {

namespace fs = std::filesystem;

// Runs the real programs as child processes in a temporary tree of their own and judges them by
// exit status, output and the files left behind. program() writes a key script and starts the
// installed headless program, tool() starts the installed tool, and both go through run(), which
// points HOME into the tree. Runs within one test share that tree, so a later run meets the
// library an earlier one made or changed, and the order of the calls is part of what is tested.
const fs::path STARTER =
    (fs::path(INSTALLED_HEADLESS_EXECUTABLE).parent_path() / "../share/ostrel-life/starter").lexically_normal();

class LibraryPlaceE2e : public ::testing::Test {
protected:
    fs::path base;
    fs::path home;
    fs::path work;  // where the user types the commands
    fs::path data;  // the installed programs' library

    void SetUp() override {
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/ostrel-place-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        home = base / "home";
        work = base / "work";
        // Only the path is set here. Nothing creates .local, so a test can take its existence as
        // proof that a program made a library there.
        data = home / ".local/share/ostrel-life";
        fs::create_directories(home);
        fs::create_directories(work);
    }

    void TearDown() override { fs::remove_all(base); }

    HeadlessRun run(const std::string& executable, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {}) const {
        // The caller's settings go in after these defaults. A test that passes its own HOME or
        // XDG_DATA_HOME counts on the later entry taking effect.
        std::vector<std::string> settings{"HOME=" + home.string(), "XDG_DATA_HOME"};
        settings.insert(settings.end(), environment.begin(), environment.end());
        return run_in_directory(work.string(), settings, executable, arguments);
    }

    HeadlessRun program(const std::string& script, const std::vector<std::string>& options = {},
                        const std::vector<std::string>& environment = {}) const {
        // The unnamed stream is destroyed at the end of this statement, so the script is written
        // out and closed before the program starts. The bare name script.txt is enough because
        // run() starts the program in work.
        std::ofstream(work / "script.txt") << script;
        std::vector<std::string> arguments{"--script", "script.txt"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return run(INSTALLED_HEADLESS_EXECUTABLE, arguments, environment);
    }

    HeadlessRun tool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) const {
        return run(INSTALLED_TOOL_EXECUTABLE, arguments, environment);
    }

    // One of the two files is enough, so expecting false demands that both are absent, and a
    // half-made library counts as one.
    static bool has_library(const fs::path& directory) {
        return fs::exists(directory / "OSTRL.NDX") || fs::exists(directory / "OSTRL.DAT");
    }
};

// The word "line" belongs to the script, so the image is saved under the name "saved here", which
// the tests look for in the tool's list.
const char* const SAVE_SCRIPT = "key P\nkey S\nkey F2\nline saved here\nkey Esc\n";

TEST_F(LibraryPlaceE2e, TheInstalledProgramMakesItsLibraryFromTheStarterLibraryAndTheToolFindsItsSave) {
    // Esc alone changes nothing, so the library can still be compared byte for byte with the
    // starter. The save has to come after that comparison.
    const HeadlessRun first = program("key Esc\n");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(fs::is_directory(STARTER)) << STARTER;
    EXPECT_EQ(read_bytes((data / "OSTRL.DAT").string()), read_bytes((STARTER / "OSTRL.DAT").string()));
    EXPECT_EQ(read_bytes((data / "OSTRL.NDX").string()), read_bytes((STARTER / "OSTRL.NDX").string()));
    // The mask drops the set-id and sticky bits. What remains must be exactly 0700, so a directory
    // made as 0755 fails.
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);

    const HeadlessRun saving = program(SAVE_SCRIPT);
    ASSERT_EQ(saving.status, 0) << saving.err;
    const HeadlessRun listed = tool({"list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("Acorn"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("Tumbler"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("saved here"), std::string::npos) << listed.out;
    // Nothing beside the programs, nothing where they were started.
    EXPECT_FALSE(has_library(work));
    EXPECT_FALSE(has_library(fs::path(INSTALLED_HEADLESS_EXECUTABLE).parent_path()));
}

// The tool used first makes the same library, and the program's later
// starts never bring the starter images back over the user's changes.
TEST_F(LibraryPlaceE2e, TheFirstUseOfTheToolMakesTheLibraryAndLaterStartsKeepTheUsersChanges) {
    // No library exists yet, so deleting Acorn can succeed only if the tool first made one from
    // the starter images.
    const HeadlessRun deleted = tool({"delete", "Acorn"});
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    ASSERT_EQ(program("key Esc\n").status, 0);
    const HeadlessRun listed = tool({"list"});
    EXPECT_EQ(listed.out.find("Acorn"), std::string::npos) << listed.out;
    // Guards the check above, which an empty list would also pass.
    EXPECT_NE(listed.out.find("B-heptomino"), std::string::npos) << listed.out;
}

TEST_F(LibraryPlaceE2e, XdgDataHomeChoosesTheDataDirectory) {
    const fs::path chosen = base / "xdg";
    ASSERT_EQ(program(SAVE_SCRIPT, {}, {"XDG_DATA_HOME=" + chosen.string()}).status, 0);
    EXPECT_TRUE(has_library(chosen / "ostrel-life"));
    EXPECT_FALSE(fs::exists(home / ".local"));
    // The setting is given again because each run builds its environment anew from the defaults.
    const HeadlessRun listed = tool({"list"}, {"XDG_DATA_HOME=" + chosen.string()});
    EXPECT_NE(listed.out.find("saved here"), std::string::npos) << listed.out;
}

// A chosen directory is used as it is: nothing is copied into it, and the
// data directory is left alone.
TEST_F(LibraryPlaceE2e, LibraryAndDirChooseADirectoryAndNothingIsMadeElsewhere) {
    const fs::path mine = base / "mine";
    fs::create_directory(mine);
    ASSERT_EQ(program(SAVE_SCRIPT, {"--library", mine.string()}).status, 0);
    EXPECT_FALSE(fs::exists(home / ".local"));
    const HeadlessRun listed = tool({"--dir", mine.string(), "list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("saved here"), std::string::npos) << listed.out;
    // Acorn is in the starter library, so its absence shows that nothing was copied in.
    EXPECT_EQ(listed.out.find("Acorn"), std::string::npos) << listed.out;
    // Checked a second time because the first check came before the tool had run.
    EXPECT_FALSE(fs::exists(home / ".local"));
}

TEST_F(LibraryPlaceE2e, EveryHostRefusesALibraryThatIsNoDirectory) {
    std::ofstream(base / "a file") << "x";
    for (const char* host : {INSTALLED_HEADLESS_EXECUTABLE, HEADLESS_EXECUTABLE, WINDOW_EXECUTABLE}) {
        // Nothing at the path and a plain file at the path must both give the same message, for
        // each of the three hosts.
        for (const fs::path& wrong : {base / "missing", base / "a file"}) {
            SCOPED_TRACE(std::string(host) + " --library " + wrong.string());
            const HeadlessRun refused = run(host, {"--library", wrong.string()});
            EXPECT_EQ(refused.status, 2);
            EXPECT_NE(refused.err.find("--library " + wrong.string() + ": no such directory"), std::string::npos)
                << refused.err;
        }
    }
    EXPECT_FALSE(fs::exists(home / ".local"));
}

// --help makes nothing, and the program and the tool name the same place.
TEST_F(LibraryPlaceE2e, HelpSaysWhereTheLibraryIs) {
    const fs::path mine = base / "mine";
    fs::create_directory(mine);
    const std::string build_tree = fs::path(HEADLESS_EXECUTABLE).parent_path().string();
    const struct {
        std::string executable;
        std::vector<std::string> arguments;
        std::string directory;
    } cases[] = {
        {INSTALLED_HEADLESS_EXECUTABLE, {"--help"}, data.string()},
        {INSTALLED_TOOL_EXECUTABLE, {"--help"}, data.string()},
        {INSTALLED_HEADLESS_EXECUTABLE, {"--library", mine.string(), "--help"}, mine.string()},
        {INSTALLED_TOOL_EXECUTABLE, {"--dir", mine.string(), "--help"}, mine.string()},
        {HEADLESS_EXECUTABLE, {"--help"}, build_tree},
        {WINDOW_EXECUTABLE, {"--help"}, build_tree},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.executable + " " + one.arguments.front());
        const HeadlessRun help = run(one.executable, one.arguments);
        EXPECT_EQ(help.status, 0) << help.err;
        // The directory whole, ended by the sentence or its clause.
        const size_t named = help.out.find(" is in " + one.directory);
        // Must stop the test here, since npos would make the index below meaningless.
        ASSERT_NE(named, std::string::npos) << help.out;
        // " is in " is 7 characters long, so with a match at 100 and a directory of 40 characters
        // this reads index 147. Without this check a longer path that merely begins with the
        // expected one would pass.
        const char after = help.out[named + 7 + one.directory.size()];
        EXPECT_TRUE(after == '.' || after == ';') << help.out;
    }
    EXPECT_FALSE(fs::exists(home / ".local"));
}

TEST_F(LibraryPlaceE2e, AnInstalledProgramThatCannotMakeItsLibrarySaysSoAndRunsWithoutOne) {
    // No directory can be made below a plain file, even by root, whom permission bits would not
    // stop.
    const fs::path not_a_home = base / "a file";
    std::ofstream(not_a_home) << "x";
    // The dump comes before the first key, while the message is still on the screen.
    const HeadlessRun run = program("dump text box.txt\nkey x\nkey Esc\n", {}, {"HOME=" + not_a_home.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string box = run.file("box.txt");
    // The expected text stops at /tmp/ because the name after it differs from run to run.
    EXPECT_NE(box.find("Could not make the library: Not a directory: /tmp/"), std::string::npos) << box;
}

}  // namespace
