// SPDX-License-Identifier: MIT
// The library's file operations on POSIX (library/file_io_windows.cpp is
// Windows'; the build takes one of the two).
#include "library/file_io.h"
#include "library/file_fault_seam.h"
#include "library/file_faults.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

// Something stands at path, if only a symbolic link to nothing.
bool is_link(const char* path) {
    // The callers are in the middle of handling a failed open or stat, so their errno is put back
    // whatever lstat does to it.
    const int error = errno;
    struct stat status;
    const bool there = ::lstat(path, &status) == 0;
    errno = error;
    return there;
}

}  // namespace

int file_open_read(const char* path) {
    if (file_operation_faulted(FILE_OPEN, path)) return -1;
    int fd;
    // Not blocking: a pipe where a library file should be is refused, not
    // waited on.
    do fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // open follows links, so a missing file and a link to a missing target both give ENOENT;
        // only the lstat in is_link tells them apart.
        if (errno == ENOENT && is_link(path)) errno = FILE_LINK_TO_NOTHING;
        return fd;
    }
    name_file_descriptor(fd, path);
    struct stat status;
    // A directory passes here and fails at its first read instead, with EISDIR.
    if (::fstat(fd, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        ::close(fd);
        // Set after the close, which could overwrite it.
        errno = FILE_NOT_REGULAR;
        return -1;
    }
    return fd;
}

int file_create(const char* path) {
    if (file_operation_faulted(FILE_CREATE, path)) return -1;
    int fd;
    do fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    name_file_descriptor(fd, path);
    return fd;
}

bool file_read_at(int fd, uint8_t* buffer, uint32_t bytes, uint64_t offset, uint32_t* got) {
    *got = 0;
    // One pread may return less than asked, so the loop goes on from what it has: for 100 bytes at
    // offset 50, a first read of 60 is followed by one of 40 at offset 110. Each round, a retry
    // after EINTR included, passes the seam as an operation of its own.
    while (*got < bytes) {
        if (file_operation_faulted(FILE_READ, file_descriptor_path(fd))) return false;
        // pread takes its offset as an argument and leaves the descriptor's file position alone.
        const ssize_t n = ::pread(fd, buffer + *got, bytes - *got, static_cast<off_t>(offset + *got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;  // the end of the file
        *got += static_cast<uint32_t>(n);
    }
    return true;
}

bool file_write_all(int fd, const uint8_t* buffer, uint32_t bytes) {
    uint32_t done = 0;
    while (done < bytes) {
        if (file_operation_faulted(FILE_WRITE, file_descriptor_path(fd))) {
            const int error = errno;
            // Half the bytes reach the file before the failure.
            const uint32_t half = file_fault_just_fired ? (bytes - done) / 2 : 0;
            // With 40 of 100 bytes done, the operation that fires the seam still writes 30 of the
            // other 60. Later failures of a sticky fault write nothing.
            if (half > 0 && ::write(fd, buffer + done, half) < 0) {
                // The seam's failure is the one reported.
            }
            errno = error;
            return false;
        }
        const ssize_t n = ::write(fd, buffer + done, bytes - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;  // the kernel took nothing and said nothing
            return false;
        }
        done += static_cast<uint32_t>(n);
    }
    return true;
}

bool file_sync(int fd) {
    if (file_operation_faulted(FILE_SYNC, file_descriptor_path(fd))) return false;
    return ::fsync(fd) == 0;
}

bool file_close(int fd) {
    if (file_operation_faulted(FILE_CLOSE, file_descriptor_path(fd))) {
        const int error = errno;
        ::close(fd);  // a failed close releases the descriptor too
        errno = error;
        return false;
    }
    return ::close(fd) == 0;
}

bool file_rename(const char* from, const char* to) {
    if (file_operation_faulted(FILE_RENAME, from, to)) return false;
    // On POSIX an existing target is replaced in one step, so a reader finds either the old file
    // or the new one.
    return std::rename(from, to) == 0;
}

bool file_remove(const char* path) {
    if (file_operation_faulted(FILE_REMOVE, path)) return false;
    return ::unlink(path) == 0;
}

bool file_size(int fd, uint64_t* size) {
    if (file_operation_faulted(FILE_STAT, file_descriptor_path(fd))) return false;
    struct stat status;
    // On failure *size is left as the caller had it, unlike in file_status, which zeroes it first.
    if (::fstat(fd, &status) != 0) return false;
    *size = static_cast<uint64_t>(status.st_size);
    return true;
}

bool file_status(const char* path, bool* exists, uint64_t* size) {
    *exists = false;
    *size = 0;
    if (file_operation_faulted(FILE_STAT, path)) return false;
    struct stat status;
    if (::stat(path, &status) != 0) {
        // Any other error leaves open whether the file exists, so it is reported as a failure and
        // not as an absent file.
        if (errno != ENOENT) return false;
        if (!is_link(path)) return true;
        errno = FILE_LINK_TO_NOTHING;
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : FILE_NOT_REGULAR;
        return false;
    }
    *exists = true;
    *size = static_cast<uint64_t>(status.st_size);
    return true;
}

bool file_sync_directory(const char* path) {
    // The seam sees one sync here; the open and close of the directory below are not counted.
    if (file_operation_faulted(FILE_SYNC, path)) return false;
    int fd;
    do fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    // Kept across the close, so that the caller sees the errno of fsync.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

int directory_lock(const char* path, int wait_ms) {
    int fd;
    // The lock belongs to this open descriptor; O_CLOEXEC keeps a program started by exec from
    // inheriting it and holding the lock on.
    do fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return DIRECTORY_UNLOCKED;
    constexpr int PAUSE_MS = 5;
    // The wait is counted in pauses, not read from a clock. With wait_ms at 12, the tries come at
    // 0, 5, 10 and 15, and the last one gives up; with 0 there is a single try.
    for (int waited = 0;; waited += PAUSE_MS) {
        if (lock_fault_errno != 0) {
            errno = lock_fault_errno;
        } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return fd;
        }
        if (errno == EINTR) continue;
        // Only EWOULDBLOCK, a lock held elsewhere, is worth waiting for. An error such as ENOLCK
        // ends the loop at the first try.
        if (errno != EWOULDBLOCK || waited >= wait_ms) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return error == EWOULDBLOCK ? DIRECTORY_BUSY : DIRECTORY_UNLOCKED;
        }
        const timespec pause{0, PAUSE_MS * 1000000L};
        ::nanosleep(&pause, nullptr);
    }
}

void directory_unlock(int fd) {
    // Both failure results of directory_lock are negative, so a caller may pass on whatever it
    // returned.
    if (fd < 0) return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

std::string file_executable_path() {
    // With an error_code, read_symlink reports failure through it and does not throw; a system
    // without this /proc entry thus gives the empty string.
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.string();
}
