// SPDX-License-Identifier: MIT
// The fault seam of the library's file operations (library/file_io.h), for
// tests: any one operation can be made to fail, or the process stopped at it.
// Outside the tests nothing sets it, and every operation runs.
#pragma once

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
// When set, told of every operation before it runs: its kind and the path it
// acts on (for a descriptor, the path it was opened with; for a rename, from
// and to), so that tests can assert the order of writes, syncs and renames.
extern void (*file_operation_watcher)(FileOperationKind kind, const char* path, const char* to);
extern bool file_fault_fired;          // the seam made an operation fail
extern unsigned long file_operation_count;  // every operation attempted, of any kind

// Not 0: every directory_lock fails with this errno, as on a file system
// that offers no locks (ENOLCK, EOPNOTSUPP). Not counted as an operation.
extern int lock_fault_errno;

// The seam back to nothing failing (the count of operations stays).
void clear_file_fault();
