// SPDX-License-Identifier: MIT
// A field as a page address carries it: the packed stream of an image, as
// the library stores it.
#pragma once

#include <cstdint>
#include <vector>

// The field the program runs on, packed.
std::vector<uint8_t> pack_current_field();

// Whether a stream is one an image could have: a whole number of
// (count, value) pairs, no longer than the image buffer.
bool is_field_stream(const std::vector<uint8_t>& stream);

// Puts the stream's field in place as the program shows a library image:
// the cells, the picture in colour 128, the live list.
void show_shared_field(const std::vector<uint8_t>& stream);
