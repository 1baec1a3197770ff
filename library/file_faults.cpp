// SPDX-License-Identifier: MIT
#include "library/file_faults.h"

#include <cerrno>
#include <string>

#include "library/file_fault_seam.h"

// Decides for each file operation whether it runs or is made to fail, from plain globals that are
// set beforehand. A call first tells the watcher, then counts, then looks for a sticky fault that
// has already fired, and only then consults the countdown. The path table serves the calls that
// hold just a descriptor, so the watcher can still be given a path.
int file_fault_after = -1;
int file_fault_errno = EIO;
unsigned file_fault_kinds = FILE_ANY_OPERATION;
bool file_fault_sticky = false;
void (*file_fault_hook)() = nullptr;
void (*file_operation_watcher)(FileOperationKind kind, const char* path, const char* to) = nullptr;
bool file_fault_fired = false;
unsigned long file_operation_count = 0;
int lock_fault_errno = 0;
bool file_fault_just_fired = false;

void clear_file_fault() {
    file_fault_after = -1;
    file_fault_errno = EIO;
    file_fault_kinds = FILE_ANY_OPERATION;
    file_fault_sticky = false;
    file_fault_hook = nullptr;
    file_operation_watcher = nullptr;
    file_fault_fired = false;
    lock_fault_errno = 0;
}

namespace {

constexpr int NAMED_DESCRIPTORS = 1024;
std::string descriptor_paths[NAMED_DESCRIPTORS];

}  // namespace

void name_file_descriptor(int fd, const char* path) {
    // A failed open may pass -1 here; the range test drops it.
    if (fd >= 0 && fd < NAMED_DESCRIPTORS && file_operation_watcher != nullptr) descriptor_paths[fd] = path;
}

const char* file_descriptor_path(int fd) {
    return fd >= 0 && fd < NAMED_DESCRIPTORS ? descriptor_paths[fd].c_str() : "?";
}

bool file_operation_faulted(FileOperationKind kind, const char* path, const char* to) {
    if (file_operation_watcher != nullptr) file_operation_watcher(kind, path, to);
    ++file_operation_count;
    file_fault_just_fired = false;
    // Tested before the countdown: firing left that at -1, which the next test would let through.
    if (file_fault_fired && file_fault_sticky && (file_fault_kinds & kind) != 0) {
        errno = file_fault_errno;
        return true;
    }
    if (file_fault_after < 0 || (file_fault_kinds & kind) == 0) return false;
    // With file_fault_after at 2, two matching operations pass and the third fails.
    if (file_fault_after > 0) {
        --file_fault_after;
        return false;
    }
    file_fault_after = -1;
    file_fault_fired = true;
    file_fault_just_fired = true;
    if (file_fault_hook != nullptr) file_fault_hook();
    // Set after the hook, which may itself change errno.
    errno = file_fault_errno;
    return true;
}
