// SPDX-License-Identifier: MIT
#include "host/web/shared_field.h"

#include "engine/cells.h"
#include "library/image_buffers.h"
#include "tools/field_images.h"
#include "tools/pattern_formats.h"
#include "tools/tool_buffers.h"

std::vector<uint8_t> pack_current_field() {
    const uint8_t* const cells = field_cells();
    const Field field(cells, cells + FIELD_CELLS);
    // Packed in buffers of its own: the program's stay as they were.
    LibraryBuffers buffers;
    const uint16_t length = pack_field(field);
    return std::vector<uint8_t>(image_buffer, image_buffer + length);
}

std::string current_field_rle() {
    // The field on the screen has no name of the library's.
    const uint8_t* const cells = field_cells();
    return field_to_rle(Field(cells, cells + FIELD_CELLS), "");
}
