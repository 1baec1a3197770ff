// SPDX-License-Identifier: MIT
// Both library files read as they stand on disk, and every way in which
// they disagree with each other or with the formats named. Nothing is
// repaired or changed: a library that needs repair is best copied first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct LibraryCheck {
    bool index_exists = false;
    bool data_exists = false;
    int records = 0;             // records read from the index file
    unsigned long long data_bytes = 0;
    std::vector<std::string> findings;  // one line each; none: the library is sound
};

LibraryCheck check_library_files(const std::filesystem::path& directory);
