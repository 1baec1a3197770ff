// SPDX-License-Identifier: MIT
#include "tests/support/png_reader.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Decodes a PNG file into rows of RGB triples. read_png checks the signature, walks the chunks for
// the size and the compressed data, inflates that data in one call, then undoes the filter of each
// row from the top down. When it returns false, the image may already hold a new width, height or
// some pixels.
uint32_t big_endian(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// Picks whichever of left (a), above (b) and upper left (c) is closest to a + b - c. Ties go to a,
// then b, an order the decoder must share with the encoder. With 10, 20 and 12 the estimate is 18,
// the distances are 8, 2 and 6, and the result is 20.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

}  // namespace

bool read_png(const std::string& path, RgbImage& image) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    static const uint8_t signature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (data.size() < 8 || !std::equal(signature, signature + 8, data.begin())) return false;
    std::vector<uint8_t> compressed;
    // The 12 bytes are a chunk's length, type and checksum, which surround the body.
    for (size_t at = 8; at + 12 <= data.size();) {
        const uint32_t length = big_endian(&data[at]);
        const std::string type(data.begin() + static_cast<long>(at) + 4, data.begin() + static_cast<long>(at) + 8);
        if (at + 12 + length > data.size()) return false;
        const uint8_t* body = &data[at + 8];
        if (type == "IHDR") {
            image.width = static_cast<int>(big_endian(body));
            image.height = static_cast<int>(big_endian(body + 4));
            if (body[8] != 8 || body[9] != 2 || body[12] != 0) return false;  // 8-bit RGB, no interlace
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks, so the bodies are joined
            // before inflating.
            compressed.insert(compressed.end(), body, body + length);
        }
        at += 12 + length;
    }
    const size_t stride = static_cast<size_t>(image.width) * 3;
    // Each row has a filter byte ahead of its pixels: a width of 2 gives a stride of 6 and 7 raw
    // bytes.
    std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(image.height));
    uLongf raw_size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &raw_size, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
        raw_size != raw.size())
        return false;
    image.rgb.assign(stride * static_cast<size_t>(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* in = &raw[y * (stride + 1) + 1];
        uint8_t* out = &image.rgb[y * stride];
        // Prediction reads the rows already decoded, not the raw ones; neighbours outside the
        // picture count as 0.
        const uint8_t* up = y > 0 ? out - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= 3 ? out[i - 3] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= 3 ? up[i - 3] : 0;
            int predicted = 0;
            switch (filter) {
            case 0: predicted = 0; break;
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = paeth(a, b, c); break;
            default: return false;
            }
            // The sum wraps modulo 256, so 250 plus a prediction of 10 gives 4.
            out[i] = static_cast<uint8_t>(in[i] + predicted);
        }
    }
    return true;
}
