// SPDX-License-Identifier: MIT
// Changes to the library from different processes never interleave: each
// holds the lock of the library's directory from its fresh read of the index
// to its last rename, and so do the reads that must match the index to the
// data file (the start, the picker, the tool's commands).
#pragma once

// How long a change waits for another process's change to end (5 s).
extern int library_lock_wait_ms;

// Takes the lock (nested calls of one process only count it). False when
// another process held it all the wait long: library_error then says so and
// nothing should be changed. Where the file system has no locks, or the
// directory cannot be opened, it returns true holding nothing, and the
// library works as it did without.
bool lock_library();
void unlock_library();
// The last lock_library found the lock taken all the wait long.
extern bool library_in_use;

// The lock for the lifetime of a scope.
struct LibraryLock {
    const bool held;
    LibraryLock() : held(lock_library()) {}
    ~LibraryLock() {
        if (held) unlock_library();
    }
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
};
