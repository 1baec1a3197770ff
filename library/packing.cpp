// SPDX-License-Identifier: MIT
#include "library/packing.h"

#include <cstring>

#include "engine/cells.h"
#include "library/image_buffers.h"

void squish_cells() {
    const uint8_t* const cells = field_cells();
    uint8_t* const plane = squish_b;
    for (uint16_t byte = 0; byte < PLANE_BYTES; ++byte) {
        const uint8_t* const eight = cells + byte * 8;
        uint8_t bits = 0;
        // Any non-zero cell byte counts as live, not only 0x80: a field can be
        // saved halfway through an edit whose cells hold other values.
        for (int bit = 0; bit < 8; ++bit)
            if (eight[bit] != 0) bits = static_cast<uint8_t>(bits | (1u << bit));
        plane[byte] = bits;
    }
}

uint16_t encode_runs() {
    const uint8_t* const plane = squish_b;
    uint8_t* const stream = image_buffer;
    uint16_t length = 0;
    uint8_t value = 0;
    uint8_t count = 0;
    // Two zero bytes past the plane make the pending run at the end a run of
    // zeros, so dropping it loses nothing: the decoder fills zeros itself.
    // Starting from an empty run of 0 needs no special first pair.
    for (uint16_t position = 0; position < PLANE_BYTES + 2; ++position) {
        const uint8_t x = position < PLANE_BYTES ? plane[position] : 0;
        if (x == value && count < LONGEST_RUN) {
            ++count;
        } else {
            stream[length++] = count;
            stream[length++] = value;
            value = x;
            count = 1;
        }
    }
    return length;
}

void decode_runs(uint16_t length) {
    const uint8_t* const stream = image_buffer;
    uint8_t* const plane = squish_b;
    // A length from a damaged index record must not read past the buffer; an
    // unpaired last byte is no pair and is left unread.
    const uint32_t pairs = (length < LONGEST_STREAM ? length : LONGEST_STREAM) / 2;
    uint32_t position = 0;
    for (uint32_t pair = 0; pair < pairs && position < PLANE_BYTES; ++pair) {
        const uint32_t count = stream[pair * 2];
        const uint8_t value = stream[pair * 2 + 1];
        // A stored (254, 0) may reach one byte past the plane; more than the
        // plane is never kept.
        const uint32_t end = position + count < PLANE_BYTES ? position + count : PLANE_BYTES;
        std::memset(plane + position, value, end - position);
        position = end;
    }
    // The encoder leaves the trailing zeros of the plane out.
    std::memset(plane + position, 0, PLANE_BYTES - position);
}

void unsquish_cells() {
    const uint8_t* const plane = squish_b;
    uint8_t* const cells = field_cells();
    for (uint16_t byte = 0; byte < PLANE_BYTES; ++byte) {
        const uint8_t bits = plane[byte];
        uint8_t* const eight = cells + byte * 8;
        for (int bit = 0; bit < 8; ++bit) eight[bit] = (bits >> bit & 1u) != 0 ? CELL_ALIVE : CELL_DEAD;
    }
}
