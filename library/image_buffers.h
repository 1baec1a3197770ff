// SPDX-License-Identifier: MIT
// The two buffers of image packing, allocated at start-up.
#pragma once

#include <cstdint>

constexpr uint32_t IMAGE_BUFFER_BYTES = 16002;  // the longest run-length stream
constexpr uint32_t SQUISH_B_BYTES = 16006;      // the bit plane

extern uint8_t* image_buffer;
extern uint8_t* squish_b;
