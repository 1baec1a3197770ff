// SPDX-License-Identifier: MIT
// Both library files read as they stand on disk, and every way in which
// they disagree with each other or with the formats named. Nothing is
// repaired or changed. Whatever stands where a file should be (a directory,
// a device, a file that cannot be read) is a finding, never a failure of the
// check. A change that was cut short is no damage: the next use of the
// library finishes or undoes it, so the library checked is the one that use
// will find, and the leftover is a note.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct LibraryCheck {
    bool index_exists = false;
    bool data_exists = false;
    int records = 0;             // records read from the index file
    bool data_readable = false;
    unsigned long long data_bytes = 0;  // when data_readable
    // Not empty: what stops every use of the library (a file that cannot be
    // read, a link to nothing, a directory that cannot be listed); then
    // nothing else is judged.
    std::string unreadable;
    std::vector<std::string> findings;  // one line each; none (and readable): the library is sound
    std::vector<std::string> notes;     // what the next use does with a change cut short
};

LibraryCheck check_library_files(const std::filesystem::path& directory);

// What decoding a stream would find wrong with it; nothing when it unpacks
// to an image within the plane.
std::vector<std::string> stream_faults(const std::vector<uint8_t>& stream);

// The whole file, or, as `finding`, "SHOWN: " and what stands there that is
// not a regular file or why it cannot be read. Read with POSIX calls, so
// that no device or pipe is waited on and no error is thrown.
// Whether a regular file stands at path; if not, `finding` says what does.
bool is_library_file(const std::filesystem::path& path, const char* shown, std::string& finding);
bool read_library_file(const std::filesystem::path& path, const char* shown, std::vector<uint8_t>& out,
                       std::string& finding);
