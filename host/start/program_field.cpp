// SPDX-License-Identifier: MIT
#include "host/start/program_field.h"

#include <cstring>

#include "library/image_buffers.h"
#include "library_screens/save_restore.h"

// Checks a stream's size and hands it to the program's image buffer for showing; the size check
// comes first because it keeps the copy within the buffer.
bool is_field_stream(const std::vector<uint8_t>& stream) {
    return !stream.empty() && stream.size() % 2 == 0 && stream.size() <= IMAGE_BUFFER_BYTES;
}

void program_show_field(const std::vector<uint8_t>& stream) {
    if (!is_field_stream(stream)) return;
    std::memcpy(image_buffer, stream.data(), stream.size());
    show_stream(static_cast<uint16_t>(stream.size()));
}
