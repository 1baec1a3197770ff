// SPDX-License-Identifier: MIT
// Library files written straight from their format, and fields packed the
// same way, independently of the program's own writer and packer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The run-length stream of a field (64000 bytes, non-zero is live): the bit
// plane, then (count, value) pairs with counts up to 254, an empty first run,
// and the run pending at the end (always zeros) dropped.
Bytes stream_of_field(const std::vector<uint8_t>& cells);
// A field with live cells at the given (x, y).
std::vector<uint8_t> field_with(const std::vector<std::pair<int, int>>& cells);

struct HandImage {
    std::string name;
    Bytes stream;
};
// OSTRL.NDX and OSTRL.DAT bytes for images in this file order.
Bytes index_bytes(const std::vector<HandImage>& images);
Bytes data_bytes(const std::vector<HandImage>& images);
void write_library(const std::string& directory, const std::vector<HandImage>& images);

Bytes read_bytes(const std::string& path);
void write_bytes(const std::string& path, const Bytes& bytes);
