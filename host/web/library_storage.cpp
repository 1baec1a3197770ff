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
    stored_state = directory_state();
    operations_seen = file_operation_count;
}

void store_library_if_changed() {
    if (!library_stored || file_operation_count == operations_seen) return;
    operations_seen = file_operation_count;
    std::string state = directory_state();
    if (state == stored_state) return;
    browser_store_library();
    stored_state = std::move(state);
}
