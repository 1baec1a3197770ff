// SPDX-License-Identifier: MIT
// Changes to the library from different processes never interleave: each
// holds the lock of the library's directory from its fresh read of the index
// to its last rename, and so do the reads that must match the index to the
// data file (the start, the picker, the tool's commands).
#pragma once

// How long a change waits for another process's change to end (5 s).
extern int library_lock_wait_ms;

// Takes the lock (nested calls of one process only count it). False when it
// cannot be had: library_error then says why and nothing may be changed.
// Either another process held it all the wait long (library_in_use), or the
// lock cannot be taken at all: a directory its user may write but not read,
// a file system without locks. Two processes changing the files unlocked
// lose each other's changes, so then the library is only read, as it
// stands: no change, and no finishing or undoing of a change cut short.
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
