// The library's file operations on POSIX descriptors, each checked. A failed
// operation returns false (or -1) with errno saying why.
//
// Every operation also passes through a fault seam, so that tests can make
// any one of them fail, or stop the program at it. Writes go straight to the
// kernel (no user-space buffer), so there is no separate flush step.
#pragma once

#include <cstdint>

enum FileOperationKind : unsigned {
    FILE_OPEN = 1u << 0,    // opening for reading
    FILE_CREATE = 1u << 1,  // opening for writing (creating or truncating)
    FILE_READ = 1u << 2,
    FILE_WRITE = 1u << 3,
    FILE_SYNC = 1u << 4,
    FILE_CLOSE = 1u << 5,
    FILE_RENAME = 1u << 6,
    FILE_REMOVE = 1u << 7,
    FILE_STAT = 1u << 8,
    FILE_ANY_OPERATION = (1u << 9) - 1,
};

// The seam. Operations of the kinds in file_fault_kinds are counted down in
// file_fault_after: while it is above 0 they succeed and lower it; at 0 the
// next one fails with file_fault_errno (a failing write first writes half of
// its bytes, as a disk that fills up does), and the seam is spent (-1).
// With file_fault_sticky every later operation of those kinds fails too: of
// every kind, as if the process had died there, so that the disk shows
// exactly what was done before; of some kinds, a read-only directory or a
// full disk. file_fault_hook, when set, is called at the failing operation
// before it fails; it may end the process.
extern int file_fault_after;           // -1: nothing fails
extern int file_fault_errno;           // EIO unless set
extern unsigned file_fault_kinds;      // FILE_ANY_OPERATION unless set
extern bool file_fault_sticky;
extern void (*file_fault_hook)();
extern bool file_fault_fired;          // the seam made an operation fail
extern unsigned long file_operation_count;  // every operation attempted, of any kind

// The seam back to nothing failing (the count of operations stays).
void clear_file_fault();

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
// *exists false (and true returned) when there is no such file.
bool file_status(const char* path, bool* exists, uint64_t* size);
// fsync(2) of a directory, so that the renames made in it survive a power
// cut. Counted as a sync by the seam.
bool file_sync_directory(const char* path);

// An exclusive flock(2) on a directory, held until directory_unlock. Tries
// for up to wait_ms milliseconds. Returns the descriptor that holds the lock;
// DIRECTORY_BUSY when another process held it all that time; DIRECTORY_UNLOCKED
// when the directory cannot be opened or its file system has no such locks
// (nothing is held then, and nothing else can be done about it). Outside the
// fault seam: a lock changes nothing on the disk.
constexpr int DIRECTORY_BUSY = -2;
constexpr int DIRECTORY_UNLOCKED = -1;
int directory_lock(const char* path, int wait_ms);
void directory_unlock(int fd);
