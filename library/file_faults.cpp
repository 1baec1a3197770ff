// SPDX-License-Identifier: MIT
#include "library/file_faults.h"

#include <cerrno>

#include "library/file_fault_seam.h"

int file_fault_after = -1;
int file_fault_errno = EIO;
unsigned file_fault_kinds = FILE_ANY_OPERATION;
bool file_fault_sticky = false;
void (*file_fault_hook)() = nullptr;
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
    file_fault_fired = false;
    lock_fault_errno = 0;
}

bool file_operation_faulted(FileOperationKind kind) {
    ++file_operation_count;
    file_fault_just_fired = false;
    if (file_fault_fired && file_fault_sticky && (file_fault_kinds & kind) != 0) {
        errno = file_fault_errno;
        return true;
    }
    if (file_fault_after < 0 || (file_fault_kinds & kind) == 0) return false;
    if (file_fault_after > 0) {
        --file_fault_after;
        return false;
    }
    file_fault_after = -1;
    file_fault_fired = true;
    file_fault_just_fired = true;
    if (file_fault_hook != nullptr) file_fault_hook();
    errno = file_fault_errno;
    return true;
}
