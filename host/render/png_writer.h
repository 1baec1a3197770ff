// SPDX-License-Identifier: MIT
// PNG files of 8-bit RGB images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/render/whole_file.h"

// rgb holds width * height red, green, blue triples, row by row from the top.
// False on any failure, with a one-line message naming the file in error.
bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
               std::string& error);
