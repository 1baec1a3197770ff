// SPDX-License-Identifier: MIT
// Images in the library: the field squeezed into a bit plane of one bit per
// cell, and the plane run-length coded into (count, value) byte pairs.
#pragma once

#include <cstdint>

constexpr uint16_t PLANE_BYTES = 8000;          // in squish_b
constexpr uint16_t LONGEST_STREAM = 16002;      // 8001 pairs, all of image_buffer
constexpr uint8_t LONGEST_RUN = 254;

// A_CELLS into the bit plane in squish_b: cell o is bit (o mod 8) of plane
// byte (o div 8); any non-zero cell byte is a live cell.
void squish_cells();
// The bit plane into the stream in image_buffer; returns its length in bytes.
uint16_t encode_runs();
// The stream of `length` bytes in image_buffer into the bit plane.
void decode_runs(uint16_t length);
// The bit plane into A_CELLS: 0x80 for a set bit, 0 for a clear one.
void unsquish_cells();
