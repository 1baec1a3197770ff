// SPDX-License-Identifier: MIT
// Files written whole, for the dumps and screenshots, and read whole, for
// the scripts and recordings.
#pragma once

#include <cstddef>
#include <string>

// Writes size bytes as the whole file; false with "cannot write PATH: reason".
bool write_whole_file(const std::string& path, const void* data, size_t size, std::string& error);

// Reads the file at path whole; false with the reason in error ("Is a
// directory", "larger than N bytes") when it is a directory, cannot be read,
// or holds more than limit bytes (nothing past the limit is read).
bool read_whole_file(const std::string& path, size_t limit, std::string& contents, std::string& error);
