// SPDX-License-Identifier: MIT
#include "host/web/shared_field.h"

#include <cstring>

#include "engine/cells.h"
#include "library/image_buffers.h"
#include "library/packing.h"
#include "screens/zoom.h"
#include "tools/field_images.h"
#include "tools/tool_buffers.h"

// Packs the running field into a stream and puts such a stream back on the screen. Packing copies
// the bytes out before its temporary buffers go. Showing decodes first, then copies the cells to
// the picture and rebuilds the live list.
std::vector<uint8_t> pack_current_field() {
    const Field field(A_CELLS, A_CELLS + FIELD_CELLS);
    // Packed in buffers of its own: the program's stay as they were.
    LibraryBuffers buffers;
    const uint16_t length = pack_field(field);
    return std::vector<uint8_t>(image_buffer, image_buffer + length);
}

bool is_field_stream(const std::vector<uint8_t>& stream) {
    return !stream.empty() && stream.size() % 2 == 0 && stream.size() <= IMAGE_BUFFER_BYTES;
}

void show_shared_field(const std::vector<uint8_t>& stream) {
    if (!is_field_stream(stream)) return;
    // The check above caps the size at IMAGE_BUFFER_BYTES, so the copy fits.
    std::memcpy(image_buffer, stream.data(), stream.size());
    decode_runs(static_cast<uint16_t>(stream.size()));
    unsquish_cells();
    std::memcpy(draw_target, A_CELLS, FIELD_CELLS);
    rebuild_alive();
}
