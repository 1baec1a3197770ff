// SPDX-License-Identifier: MIT
#include "tests/support/gif_reader.h"

#include <gif_lib.h>

#include <cstring>

// Decodes an animated GIF into full pictures, one for each frame, and halves images for comparison
// with them. read_gif loads the whole file through giflib, then paints the stored rectangles one
// after another onto a single canvas and copies it after each.
int GifAnimation::total_cs() const {
    int total = 0;
    for (const GifFrame& frame : frames) total += frame.delay_cs;
    return total;
}

bool read_gif(const std::string& path, GifAnimation& animation, std::string& error) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        error = path + ": " + GifErrorString(code);
        return false;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        error = path + ": " + GifErrorString(gif->Error);
        DGifCloseFile(gif, &code);
        return false;
    }
    // Only now is the caller's animation replaced: a file that cannot be opened or decoded leaves
    // it as it was.
    animation = GifAnimation{};
    animation.width = gif->SWidth;
    animation.height = gif->SHeight;
    // Starts black and lives through all frames, since a frame may store just the part that
    // changed.
    RgbImage canvas{gif->SWidth, gif->SHeight, std::vector<uint8_t>(static_cast<size_t>(gif->SWidth * gif->SHeight) * 3)};
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // The length is tested first, so that the comparison never reads beyond the block's 11
            // bytes.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
                animation.loops = true;
        }
        GifFrame frame;
        GraphicsControlBlock control{};
        // A frame without a control block keeps the delay of 0. Of the block's contents only the
        // delay is used; each pixel of the rectangle is painted.
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay_cs = control.DelayTime;
        const GifImageDesc& desc = image.ImageDesc;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        frame.local_palette = desc.ColorMap != nullptr;
        // A frame's own palette takes precedence over the one shared by the file.
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        for (int y = 0; y < desc.Height; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                const GifColorType colour = map->Colors[image.RasterBits[y * desc.Width + x]];
                // On a canvas 320 wide, the first pixel of a rectangle at left 10, top 2 starts at
                // byte (2 * 320 + 10) * 3 = 1950.
                uint8_t* out = &canvas.rgb[(static_cast<size_t>(desc.Top + y) * canvas.width + desc.Left + x) * 3];
                out[0] = colour.Red;
                out[1] = colour.Green;
                out[2] = colour.Blue;
            }
        // A copy, because the next frame paints on the same canvas.
        frame.picture = canvas;
        animation.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &code);
    return true;
}

RgbImage halved(const RgbImage& image) {
    // An odd last row or column is dropped by the division.
    RgbImage half{image.width / 2, image.height / 2, {}};
    half.rgb.resize(static_cast<size_t>(half.width * half.height) * 3);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int sum = image.pixel(2 * x, 2 * y)[c] + image.pixel(2 * x + 1, 2 * y)[c] +
                                image.pixel(2 * x, 2 * y + 1)[c] + image.pixel(2 * x + 1, 2 * y + 1)[c];
                // Adding 2 rounds to the nearest, halves upwards: a sum of 9 gives 2 and 10 gives
                // 3. The largest sum, 1020, gives 255.
                half.rgb[(static_cast<size_t>(y) * half.width + x) * 3 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return half;
}
