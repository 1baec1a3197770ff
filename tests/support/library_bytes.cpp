// SPDX-License-Identifier: MIT
#include "tests/support/library_bytes.h"

#include <fstream>
#include <iterator>

// Builds library files and their image streams in memory and moves raw bytes to and from disk.
// stream_of_field packs a field into the run-length form that an image carries, and index_bytes
// and data_bytes lay a list of images out as index and data. Index offsets fit the data only when
// both get the same list in the same order, as write_library passes it.
Bytes stream_of_field(const std::vector<uint8_t>& cells) {
    Bytes plane(8002, 0);  // two zero bytes past the plane end the last run
    // The lowest bit is the leftmost cell: cell 9 sets bit 1 of byte 1.
    for (int o = 0; o < 64000; ++o)
        if (cells[o] != 0) plane[o / 8] = static_cast<uint8_t>(plane[o / 8] | 1 << (o % 8));
    Bytes stream;
    uint8_t value = 0;
    int count = 0;
    for (uint8_t byte : plane) {
        // A full run is closed and restarted with the same value: 300 zeros become a count of 254,
        // then one of 46. Starting at count 0 and value 0 makes a non-zero first byte emit the
        // pair (0, 0).
        if (byte == value && count < 254) {
            ++count;
            continue;
        }
        stream.push_back(static_cast<uint8_t>(count));
        stream.push_back(value);
        value = byte;
        count = 1;
    }
    return stream;
}

std::vector<uint8_t> field_with(const std::vector<std::pair<int, int>>& cells) {
    std::vector<uint8_t> field(64000, 0);
    for (auto [x, y] : cells) field[y * 320 + x] = 0x80;
    return field;
}

Bytes index_bytes(const std::vector<HandImage>& images) {
    Bytes out{static_cast<uint8_t>(images.size()), static_cast<uint8_t>(images.size() >> 8)};
    uint32_t offset = 0;
    for (const HandImage& image : images) {
        // A name shorter than 13 bytes is padded with zeros and a longer one is cut, which keeps
        // each record at 20 bytes.
        for (size_t i = 0; i < 13; ++i) out.push_back(i < image.name.size() ? static_cast<uint8_t>(image.name[i]) : 0);
        out.push_back(0);
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(offset >> (8 * b)));
        const size_t length = image.stream.size();
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        // Streams of 10 and 6 bytes get offsets 0 and 10.
        offset += static_cast<uint32_t>(length);
    }
    return out;
}

Bytes data_bytes(const std::vector<HandImage>& images) {
    Bytes out;
    for (const HandImage& image : images) out.insert(out.end(), image.stream.begin(), image.stream.end());
    return out;
}

void write_library(const std::string& directory, const std::vector<HandImage>& images) {
    write_bytes(directory + "/OSTRL.NDX", index_bytes(images));
    write_bytes(directory + "/OSTRL.DAT", data_bytes(images));
}

Bytes read_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}
