// SPDX-License-Identifier: MIT
// Reads the 8-bit RGB PNG files the dumps write, for checking them in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height triples
    const uint8_t* pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// False when the file is missing or not an 8-bit RGB PNG.
bool read_png(const std::string& path, RgbImage& image);
