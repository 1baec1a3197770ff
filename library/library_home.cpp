// SPDX-License-Identifier: MIT
#include "library/library_home.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "library/library_files.h"

namespace fs = std::filesystem;

namespace {

// Picks the library's directory from the build alone: an empty installed_data_directory leads to
// the program's own directory, anything else to the user's data directory. In an installed build
// make_default_library then creates that directory, points the library code at it and copies the
// starter library in.
bool installed() { return installed_data_directory[0] != 0; }

// An empty HOME counts as unset, and "." is the last resort, so the result is never empty.
std::string home_directory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0) return home;
#ifdef _WIN32
    const char* profile = std::getenv("USERPROFILE");
    return profile != nullptr && profile[0] != 0 ? profile : ".";
#else
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : ".";
#endif
}

}  // namespace

std::string user_library_directory() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    const fs::path base = data_home != nullptr && data_home[0] == '/' ? fs::path(data_home)
                                                                      : fs::path(home_directory()) / ".local/share";
    return (base / "ostrel-life").string();
}

std::string default_library_directory(const char* program_path) {
    return installed() ? user_library_directory() : program_directory(program_path);
}

std::string starter_library_directory() {
    // From /usr/games, "../share/ostrel-life" gives /usr/share/ostrel-life/starter.
    if (!installed()) return {};
    // The executable's own directory, not the one of the path it was started
    // by: that may be a link elsewhere.
    return (fs::path(program_directory(nullptr)) / installed_data_directory / "starter").lexically_normal().string();
}

bool make_default_library(const std::string& directory) {
    if (!installed()) return true;
    std::error_code error;
    const fs::path place(directory);
    // True only when the directory was created now, so one that already exists keeps its
    // permissions.
    if (fs::create_directories(place, error)) {
        std::error_code ignored;
        fs::permissions(place, fs::perms::owner_all, ignored);
    }
    if (error) {
        // The reason first: a boxed line may not hold the whole path.
        std::snprintf(library_error, sizeof library_error, "%s: %s", error.message().c_str(), directory.c_str());
        return false;
    }
    // Must come before the copy, which fills the directory located last.
    locate_library_in(directory.c_str());
    return copy_library_from(starter_library_directory().c_str());
}
