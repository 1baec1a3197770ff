// SPDX-License-Identifier: MIT
// The field the program runs on, as the page hands it out: packed as the
// library stores an image (for a link), or as RLE, as the tool exports one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The field the program runs on, packed.
std::vector<uint8_t> pack_current_field();

// The field as RLE of the 320 x 200 ring, as `ostrl115-lib export` writes an image.
std::string current_field_rle();
