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

// True for a directory; else says on err that the path is missing or is
// no directory.
bool is_library_directory(const std::filesystem::path& directory, std::ostream& err);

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

// Names are typed and shown in UTF-8 and stored in code page 437
// (tools/name_characters.h), 13 characters at most, one byte each.

// A name as the library stores it, from a pattern file, a file name or a
// name typed to find an image: each character code page 437 lacks a '?'.
std::string stored_name(const std::string& name);
// A new name the user typed, as stored: false, with a one-line reason on
// err, when it is empty or holds a control character or a character that
// code page 437 lacks.
bool stored_new_name(const std::string& name, std::string& stored, std::ostream& err);
std::string name_of(const PatternEntry& entry);
// Position in pattern_table of the first image of that stored name; -1 if none.
int find_image(const std::string& stored);
// A stored name as the program shows it, in UTF-8.
std::string shown_name(const std::string& stored);
