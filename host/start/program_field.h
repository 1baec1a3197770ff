// SPDX-License-Identifier: MIT
// The field as a page address carries it, put in place through the
// program's own way of showing a library image: the host names what it
// wants done and never writes the program's globals itself.
#pragma once

#include <cstdint>
#include <vector>

// Whether a stream is one an image could have: a whole number of
// (count, value) pairs, no longer than the image buffer.
bool is_field_stream(const std::vector<uint8_t>& stream);

// Puts the stream's field in place as the program shows a library image:
// the cells, the picture in colour 128, the live list. A stream that is no
// field's changes nothing.
void program_show_field(const std::vector<uint8_t>& stream);
