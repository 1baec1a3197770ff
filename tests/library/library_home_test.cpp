// SPDX-License-Identifier: MIT
// Where the library lives: the user's data directory as the XDG base
// directory rules give it, and, for the program built here, its own
// directory, with nothing made anywhere else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "library/library_files.h"
#include "library/library_home.h"

namespace {

namespace fs = std::filesystem;

// Sets (or unsets) a variable for the life of a scope.
class Environment {
public:
    Environment(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        if (before_)
            setenv(name_, before_->c_str(), 1);
        else
            unsetenv(name_);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

TEST(LibraryHome, TheUsersDataDirectoryFollowsXdgDataHome) {
#ifdef _WIN32
    GTEST_SKIP() << "the installed build's data directory: a Windows build keeps its library beside itself";
#endif
    const struct {
        std::optional<std::string> data_home;
        std::string expected;
    } cases[] = {
        {"/srv/data", "/srv/data/ostrel-life"},
        {std::nullopt, "/home/player/.local/share/ostrel-life"},
        {"", "/home/player/.local/share/ostrel-life"},
        // Relative paths are not to be used: the default stands.
        {"data", "/home/player/.local/share/ostrel-life"},
    };
    const Environment home("HOME", "/home/player");
    for (const auto& one : cases) {
        SCOPED_TRACE(one.data_home ? "XDG_DATA_HOME=" + *one.data_home : "no XDG_DATA_HOME");
        const Environment data_home("XDG_DATA_HOME", one.data_home);
        EXPECT_EQ(user_library_directory(), one.expected);
    }
}

TEST(LibraryHome, ABuildThatKeepsTheLibraryBesideTheProgramMakesNothingElsewhere) {
    char pattern[] = "/tmp/ostrl-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path base = pattern;
    const Environment home("HOME", base.string());
    const Environment data_home("XDG_DATA_HOME", std::nullopt);
    EXPECT_STREQ(installed_data_directory, "");
    EXPECT_EQ(default_library_directory((base / "games" / "ostrl115").string().c_str()), (base / "games").string());
    EXPECT_EQ(starter_library_directory(), "");
    EXPECT_TRUE(make_default_library(user_library_directory()));
    EXPECT_TRUE(fs::is_empty(base));
    fs::remove_all(base);
    locate_library(nullptr);
}

}  // namespace
