// SPDX-License-Identifier: MIT
#include "host/render/png_writer.h"

#include <zlib.h>

namespace {

// Writes an RGB image as a PNG file. The pixels are copied into rows with a filter byte each,
// compressed by zlib into a single IDAT chunk and framed by IHDR and IEND. The file is put
// together in memory and written in one call, so a bad size or a failed compression leaves the
// disk untouched. PNG wants its numbers most significant byte first.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Length, type, data, and the CRC over type and data.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The inner call yields the CRC's start value; the length before type_at stays out of the sum.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + type_at,
                            static_cast<uInt>(out.size() - type_at));
    put_u32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
               std::string& error) {
    const size_t row_bytes = static_cast<size_t>(width) * 3;
    if (width <= 0 || height <= 0 || rgb.size() != row_bytes * static_cast<size_t>(height)) {
        error = "cannot write " + path + ": the image has no valid size";
        return false;
    }

    // Every row with filter type 0: screens are small, and plain rows keep this simple.
    std::vector<uint8_t> raw;
    // One extra byte per row for the filter type: 320 x 200 gives 961 * 200 = 192200 bytes.
    raw.reserve((row_bytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row = rgb.begin() + static_cast<long>(row_bytes * static_cast<size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<long>(row_bytes));
    }
    // The worst-case size. compress2 takes it as the room available and replaces it with the bytes
    // used, to which packed is then cut.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        error = "cannot write " + path + ": compression failed";
        return false;
    }
    packed.resize(packed_size);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_u32(header, static_cast<uint32_t>(width));
    put_u32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter set 0, no interlace
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", packed);
    // Carries no data, but still gets its zero length and CRC.
    put_chunk(file, "IEND", {});

    return write_whole_file(path, file.data(), file.size(), error);
}
