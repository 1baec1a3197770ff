// SPDX-License-Identifier: MIT
// The decoding of a library image: a run-length stream in image_buffer into
// the bit plane (decode_runs), the plane into the field (unsquish_cells).
//
// Input: two bytes of the stream length, then the stream. The length is
// any the callers can pass: every caller reads the stream with read_image,
// which refuses more than image_buffer holds, so 0 to IMAGE_BUFFER_BYTES,
// odd ones too; it may be longer than the bytes given, whose place is then
// taken by what image_buffer held, zeros here.
//
// Beyond not faulting: the field holds only 0x00 and 0x80, and packing it
// again gives a stream that fits image_buffer and decodes to the same plane.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "library/packing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::program_buffers();
    if (size < 2) return 0;
    const uint16_t length = static_cast<uint16_t>((data[0] | data[1] << 8) % (IMAGE_BUFFER_BYTES + 1));
    const size_t given = std::min<size_t>(size - 2, IMAGE_BUFFER_BYTES);
    std::memcpy(image_buffer, data + 2, given);
    // The rest of the stream is what image_buffer held, the same every time.
    std::memset(image_buffer + given, 0, IMAGE_BUFFER_BYTES - given);

    decode_runs(length);
    const std::vector<uint8_t> plane(squish_b, squish_b + PLANE_BYTES);
    unsquish_cells();
    // Eight cells at a time: only bit 7 of each may be set.
    for (uint32_t i = 0; i < FIELD_CELLS; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, field_cells() + i, sizeof eight);
        FUZZ_CHECK((eight & ~UINT64_C(0x8080808080808080)) == 0);
    }

    std::memset(squish_b, 0xA5, PLANE_BYTES);
    squish_cells();
    FUZZ_CHECK(std::memcmp(squish_b, plane.data(), PLANE_BYTES) == 0);
    const uint16_t packed = encode_runs();
    FUZZ_CHECK(packed <= LONGEST_STREAM && packed % 2 == 0);
    std::memset(squish_b, 0x5A, PLANE_BYTES);
    decode_runs(packed);
    FUZZ_CHECK(std::memcmp(squish_b, plane.data(), PLANE_BYTES) == 0);
    return 0;
}
