// SPDX-License-Identifier: MIT
// The fault seam as the file operations of each system (library/file_io.cpp,
// library/file_io_windows.cpp) pass through it: one seam, whatever the calls
// under it, so that the same tests make the same operations fail and watch
// the same sequence of operations.
#pragma once

#include "library/file_faults.h"

// True when the seam makes this operation fail; errno is then set. Every
// call counts one operation and is told to the watcher first: path is what
// it acts on (for a descriptor, the path it was opened with; for a rename,
// from, with to its target).
bool file_operation_faulted(FileOperationKind kind, const char* path, const char* to = nullptr);
// The last file_operation_faulted was the one that fired the seam, not a
// later one of a sticky fault (after which nothing at all reaches the disk).
extern bool file_fault_just_fired;

// The path a descriptor was opened with, for the watcher (only kept while a
// watcher is set); "?" for one it was not told of.
void name_file_descriptor(int fd, const char* path);
const char* file_descriptor_path(int fd);
