// SPDX-License-Identifier: MIT
// The fault seam as the file operations of each system (library/file_io.cpp,
// library/file_io_windows.cpp) pass through it: one seam, whatever the calls
// under it, so that the same tests make the same operations fail.
#pragma once

#include "library/file_faults.h"

// True when the seam makes this operation fail; errno is then set. Every
// call counts one operation.
bool file_operation_faulted(FileOperationKind kind);
// The last file_operation_faulted was the one that fired the seam, not a
// later one of a sticky fault (after which nothing at all reaches the disk).
extern bool file_fault_just_fired;
