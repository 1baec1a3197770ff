// SPDX-License-Identifier: MIT
// Library images as whole fields, through the program's own packing, and
// patterns placed on a field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/library_files.h"
#include "tools/pattern_formats.h"

// 64000 cell bytes, row by row; non-zero is live.
using Field = std::vector<uint8_t>;

// The entry's stream unpacked, through A_CELLS. False, with library_error
// saying why, when the stream cannot be read.
bool load_field(const PatternEntry& entry, Field& field);
// The field packed into image_buffer, as the program saves it; the stream's length.
uint16_t pack_field(const Field& field);

// The pattern on an empty field with its box's top left at (x, y). False,
// with a message, when any cell would fall outside the field.
bool place_pattern(const Pattern& pattern, int x, int y, Field& field, std::string& error);
// Where the pattern goes when nothing else is asked: where an RLE file of
// this field puts it, else in the middle.
void default_position(const Pattern& pattern, int& x, int& y);

struct LiveBox {
    int cells = 0;  // none: the box is empty
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
LiveBox live_box(const Field& field);
