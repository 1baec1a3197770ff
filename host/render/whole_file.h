// SPDX-License-Identifier: MIT
// Files written whole, for the dumps and screenshots.
#pragma once

#include <cstddef>
#include <string>

// Writes size bytes as the whole file; false with "cannot write PATH: reason".
bool write_whole_file(const std::string& path, const void* data, size_t size, std::string& error);
