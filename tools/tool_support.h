// SPDX-License-Identifier: MIT
// What the tool's commands share: their one-line failures, opening the
// library, and image names as the library stores and the terminal shows them.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "library/library_files.h"

// "ostrl115-lib: message" on err; returns TOOL_FAILURE.
int fail(std::ostream& err, const std::string& message);

enum class LibraryUse { READ, CHANGE };
// The library a command works on, locked from its opening to the end of the
// command, so that no other process changes it between what the command
// reads (names, the count) and what it writes.
struct OpenLibrary {
    bool locked = false;
    OpenLibrary() = default;
    ~OpenLibrary();
    OpenLibrary(const OpenLibrary&) = delete;
    OpenLibrary& operator=(const OpenLibrary&) = delete;
};
// Points the library code at the directory, takes its lock and loads its
// index. A damaged library is read with a warning but never changed: a
// change would write the index without the damaged records.
bool open_library_in(const std::filesystem::path& directory, LibraryUse use, OpenLibrary& library,
                     std::ostream& err);

// The name as the library stores it: at most 13 bytes.
std::string stored_name(const std::string& name);
std::string name_of(const PatternEntry& entry);
// Position in pattern_table of the first image of that (stored) name; -1 if none.
int find_image(const std::string& name);
// Bytes that a terminal cannot show as \xNN.
std::string shown_name(const std::string& name);
