// SPDX-License-Identifier: MIT
// Reads animated GIF files back with giflib, for checking captures in tests:
// every frame as the picture a viewer shows then, and how it was stored.
#pragma once

#include <string>
#include <vector>

#include "tests/support/png_reader.h"

struct GifFrame {
    RgbImage picture;  // the whole screen after this frame is drawn
    int delay_cs = 0;
    int left = 0, top = 0, width = 0, height = 0;  // the rectangle it stores
    bool local_palette = false;
};

struct GifAnimation {
    int width = 0;
    int height = 0;
    bool loops = false;  // a NETSCAPE2.0 block
    std::vector<GifFrame> frames;
    int total_cs() const;
};

// False with a message when the file cannot be read as a GIF.
bool read_gif(const std::string& path, GifAnimation& animation, std::string& error);

// The 640 x 400 text screen halved as a capture stores it: each pixel the
// rounded mean of four.
RgbImage halved(const RgbImage& image);
