// SPDX-License-Identifier: MIT
#include "library/library_lock.h"

#include <cstdio>

#include "library/file_io.h"
#include "library/library_files.h"

// Counts nested holds within the process, so the outermost lock_library takes the directory lock
// and the matching last unlock_library releases it.
int library_lock_wait_ms = 5000;
bool library_in_use = false;

namespace {

int lock_fd = DIRECTORY_UNLOCKED;
int lock_depth = 0;

}  // namespace

bool lock_library() {
    if (lock_depth == 0) {
        lock_fd = directory_lock(library_directory(), library_lock_wait_ms);
        library_in_use = lock_fd == DIRECTORY_BUSY;
        if (library_in_use) {
            std::snprintf(library_error, sizeof library_error,
                          "the library is in use by another program; try again");
            return false;
        }
    }
    ++lock_depth;
    return true;
}

void unlock_library() {
    // At depth 2 this leaves 1 and keeps the directory locked; an unmatched call at depth 0 does
    // nothing.
    if (lock_depth == 0 || --lock_depth > 0) return;
    directory_unlock(lock_fd);
    lock_fd = DIRECTORY_UNLOCKED;
}
