// SPDX-License-Identifier: MIT
// The library's file operations on POSIX descriptors, each checked. A failed
// operation returns false (or -1) with errno saying why. On Windows the same
// operations are made with Windows' own calls (library/file_io_windows.cpp):
// the descriptors are the C library's for Windows' handles, paths are UTF-8,
// and what differs is said there.
//
// Every operation also passes through a fault seam (library/file_faults.h),
// so that tests can make any one of them fail, or stop the program at it.
// Writes go straight to the kernel (no user-space buffer), so there is no
// separate flush step.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

// errno of file_open_read and file_status for what is neither a regular
// file nor a directory (a pipe, a device); library_error shows it as
// "not a regular file".
constexpr int FILE_NOT_REGULAR = EINVAL;
// errno of file_open_read and file_status for a symbolic link whose target
// is not there (a drive not mounted): unlike no file at all, it may stand
// for a whole library. library_error shows it as "a link to nothing".
constexpr int FILE_LINK_TO_NOTHING = ENOLINK;

// open(2) for reading; -1 on failure.
int file_open_read(const char* path);
// open(2) for writing, created with mode 0666 (less the umask) and truncated.
int file_create(const char* path);
// Reads up to `bytes` from `offset` into buffer; *got tells how many were
// there (fewer only at the end of the file).
bool file_read_at(int fd, uint8_t* buffer, uint32_t bytes, uint64_t offset, uint32_t* got);
// Writes all `bytes` at the file position.
bool file_write_all(int fd, const uint8_t* buffer, uint32_t bytes);
bool file_sync(int fd);
// The descriptor is released even when close reports a failure.
bool file_close(int fd);
bool file_rename(const char* from, const char* to);
bool file_remove(const char* path);
bool file_size(int fd, uint64_t* size);
// *exists false (and true returned) when there is no such file; false with
// EISDIR, FILE_NOT_REGULAR or FILE_LINK_TO_NOTHING when what is there is not
// a regular file.
bool file_status(const char* path, bool* exists, uint64_t* size);
// fsync(2) of a directory, so that the renames made in it survive a power
// cut. Counted as a sync by the seam.
bool file_sync_directory(const char* path);

// An exclusive flock(2) on a directory, held until directory_unlock. Tries
// for up to wait_ms milliseconds. Returns the descriptor that holds the lock;
// DIRECTORY_BUSY when another process held it all that time; DIRECTORY_UNLOCKED,
// with errno saying why, when the directory cannot be opened (one its user may
// write but not read) or its file system has no such locks. Outside the
// counted fault seam: a lock changes nothing on the disk; lock_fault_errno
// (library/file_faults.h) stands in for a file system without locks.
constexpr int DIRECTORY_BUSY = -2;
constexpr int DIRECTORY_UNLOCKED = -1;
int directory_lock(const char* path, int wait_ms);
void directory_unlock(int fd);

// The path of the running executable (from the system, not argv[0]); empty
// when the system does not say. Not an operation of the fault seam.
std::string file_executable_path();
