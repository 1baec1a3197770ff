// SPDX-License-Identifier: MIT
#include "host/web/library_storage.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>

#include "host/web/browser_calls.h"
#include "library/file_faults.h"

namespace {

bool library_stored = false;
std::string stored_state;
// The library code counts every file operation it attempts.
unsigned long operations_seen = 0;

// Every entry's name, inode, size and time: a rename gives a new inode, so
// no change within one millisecond goes unseen.
std::string directory_state() {
    std::string state;
    DIR* directory = opendir(WEB_PROGRAM_DIRECTORY);
    if (directory == nullptr) return state;
    while (const dirent* entry = readdir(directory)) {
        const std::string path = std::string(WEB_PROGRAM_DIRECTORY) + "/" + entry->d_name;
        struct stat status {};
        if (stat(path.c_str(), &status) != 0) continue;
        state += path + ":" + std::to_string(status.st_ino) + ":" + std::to_string(status.st_size) + ":" +
                 std::to_string(static_cast<int64_t>(status.st_mtim.tv_sec)) + "." +
                 std::to_string(status.st_mtim.tv_nsec) + "\n";
    }
    closedir(directory);
    return state;
}

}  // namespace

void open_web_library(bool stored) {
    library_stored = stored;
    browser_open_library(WEB_PROGRAM_DIRECTORY, WEB_STARTER_DIRECTORY, stored);
}

bool lock_web_library(bool wait) {
    if (!library_stored) return true;
    if (!browser_lock_library(wait)) return false;
    stored_state = directory_state();
    operations_seen = file_operation_count;
    return true;
}

void unlock_web_library() {
    if (!library_stored) return;
    // Reads leave the directory as it was: only a change is written.
    const bool changed = file_operation_count != operations_seen && directory_state() != stored_state;
    browser_unlock_library(changed);
}
