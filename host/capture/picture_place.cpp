// SPDX-License-Identifier: MIT
#include "host/capture/picture_place.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "library/library_home.h"

#ifdef _WIN32
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#endif

#ifndef _WIN32
namespace {

// Settles which directory pictures go to, then finds an unused numbered name in it. Outside
// Windows the user's folder is looked up from the most specific source to the least, and matters
// only when installed_data_directory is not empty. The Windows branch asks the shell and falls
// back on the profile directory. An unset HOME gives an empty string, so paths built on it start
// at the root.
std::string home() {
    const char* value = std::getenv("HOME");
    return value != nullptr ? value : "";
}

// The value of XDG_PICTURES_DIR="..." in user-dirs.dirs, $HOME expanded.
std::string pictures_from_user_dirs() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string directory = config != nullptr && config[0] == '/' ? config : home() + "/.config";
    std::ifstream file(directory + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(file, line)) {
        // The prefix test comes first, so back() is never called on an empty line.
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Dropping the five characters of $HOME keeps the slash: "$HOME/Bilder" with
        // HOME=/home/user gives /home/user/Bilder. A value that is still relative is passed over
        // and the search goes on.
        if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return "";
}

}  // namespace
#endif

#ifdef _WIN32
// The user's Pictures folder, as Explorer shows it (it may have been moved
// elsewhere, or to another drive).
std::string user_pictures_directory() {
    PWSTR folder = nullptr;
    std::string directory;
    if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &folder) == S_OK) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, folder, -1, nullptr, 0, nullptr, nullptr);
        // The length -1 makes size count the terminating null, so 1 means an empty path. The
        // string is given room for the null, then trimmed by one.
        if (size > 1) {
            directory.resize(static_cast<size_t>(size));
            WideCharToMultiByte(CP_UTF8, 0, folder, -1, directory.data(), size, nullptr, nullptr);
            directory.resize(static_cast<size_t>(size - 1));
        }
    }
    // The shell's buffer is the caller's to free even when the call failed; a null pointer is
    // accepted.
    CoTaskMemFree(folder);
    if (directory.empty()) {
        const char* profile = std::getenv("USERPROFILE");
        directory = std::string(profile != nullptr ? profile : ".") + "\\Pictures";
    }
    return directory;
}

// On Windows every build is one a user unpacked into a folder of their own,
// and people look for pictures in their Pictures folder.
std::string picture_directory(const std::string&) { return user_pictures_directory() + "\\ostrel-life"; }
#else
std::string user_pictures_directory() {
    std::string directory = pictures_from_user_dirs();
    if (!directory.empty()) return directory;
    const char* variable = std::getenv("XDG_PICTURES_DIR");
    if (variable != nullptr && variable[0] == '/') return variable;
    return home() + "/Pictures";
}

std::string picture_directory(const std::string& library_directory) {
    if (installed_data_directory[0] == 0) return library_directory;
    return user_pictures_directory() + "/ostrel-life";
}
#endif

bool next_picture_path(const std::string& directory, const std::string& extension, std::string& path,
                       std::string& error) {
    std::error_code failure;
    // With an error code this reports failure instead of throwing, and a directory that already
    // exists is no error.
    std::filesystem::create_directories(directory, failure);
    if (failure) {
        error = "cannot make the directory " + directory + ": " + failure.message();
        return false;
    }
    // Named in full in messages and the title, wherever the program was started.
    const std::filesystem::path place = std::filesystem::absolute(directory, failure).lexically_normal();
    // The lowest gap is taken: with 0001 and 0003 present, the result is 0002. Nothing is created
    // here, so a second call returns the same name until a file exists.
    for (int number = 1; number < 10000; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "ostrl115-%04d.%s", number, extension.c_str());
        path = (place / name).string();
        if (!std::filesystem::exists(path, failure)) return true;
    }
    error = "no free name ostrl115-NNNN." + extension + " left in " + directory;
    return false;
}
