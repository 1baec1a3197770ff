// SPDX-License-Identifier: MIT
#include "host/capture/capture_frame.h"

#include <algorithm>
#include <unordered_map>

#include "host/machine/machine.h"
#include "host/render/screen_render.h"

namespace {

// Builds an indexed picture from the machine's screen and compares two such pictures. In graphics
// mode the indices and the DAC are copied; a text screen is rendered at twice the size, and each 2
// x 2 block's mean goes through PaletteBuilder, which numbers colours as the scan meets them. One
// colour can therefore have different indices in two pictures, so the comparisons go through the
// palettes when these differ.
uint32_t rgb_key(const uint8_t* rgb) { return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]; }

// Squared distance, which orders colours as the true distance would without a square root. The
// largest value, 3 * 255 * 255 = 195075, fits an int.
int distance(const std::array<uint8_t, 3>& a, uint32_t key) {
    const int r = a[0] - static_cast<int>(key >> 16 & 0xFF);
    const int g = a[1] - static_cast<int>(key >> 8 & 0xFF);
    const int b = a[2] - static_cast<int>(key & 0xFF);
    return r * r + g * g + b * b;
}

// Colours in the order they first appear. A text screen of many attribute
// pairs can give more than 256 means; the rest take the nearest colour.
class PaletteBuilder {
public:
    // Clearing matters when a frame is reused: entries left from an earlier picture would make its
    // palette unequal to that of an identical screen.
    explicit PaletteBuilder(CapturePalette& palette) : palette_(palette) { palette_ = {}; }

    uint8_t index_of(uint32_t key) {
        const auto found = indices_.find(key);
        if (found != indices_.end()) return found->second;
        uint8_t index = 0;
        if (count_ < 256) {
            index = static_cast<uint8_t>(count_++);
            palette_[index] = {static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8),
                               static_cast<uint8_t>(key)};
        } else {
            // The search starts from entry 0, matching index = 0 above, and the strict comparison
            // below keeps the lowest index on a tie.
            int best = distance(palette_[0], key);
            for (int i = 1; i < 256; ++i) {
                const int d = distance(palette_[static_cast<size_t>(i)], key);
                if (d < best) {
                    best = d;
                    index = static_cast<uint8_t>(i);
                }
            }
        }
        // Approximated colours are remembered too, so the 256-entry search runs once for each
        // distinct colour, not once for each pixel.
        indices_.emplace(key, index);
        return index;
    }

private:
    CapturePalette& palette_;
    std::unordered_map<uint32_t, uint8_t> indices_;
    int count_ = 0;
};

void capture_text(const ConsoleFont& font, CaptureFrame& frame) {
    // One buffer serves every call, so two threads must not capture text at once.
    static RgbFrame image;
    render_text(font, BlinkPhase{}, image);
    PaletteBuilder palette(frame.palette);
    const size_t stride = static_cast<size_t>(image.width) * 3;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            // Pixel (5, 3) covers columns 10 and 11 of rows 6 and 7, so top points 30 bytes into
            // row 6.
            const uint8_t* top = image.rgb.data() + static_cast<size_t>(y * 2) * stride + static_cast<size_t>(x * 2) * 3;
            const uint8_t* bottom = top + stride;
            uint8_t mean[3];
            // Adding 2 rounds to nearest: 0, 0, 0 and 255 give 257 / 4 = 64.
            for (int c = 0; c < 3; ++c)
                mean[c] = static_cast<uint8_t>((top[c] + top[3 + c] + bottom[c] + bottom[3 + c] + 2) / 4);
            frame.pixels[static_cast<size_t>(y * SCREEN_WIDTH + x)] = palette.index_of(rgb_key(mean));
        }
    }
}

}  // namespace

void capture_screen(const ConsoleFont& font, CaptureFrame& frame) {
    if (is_text_mode(machine.video_mode)) {
        capture_text(font, frame);
        return;
    }
    frame.pixels = machine.vga;
    for (size_t i = 0; i < frame.palette.size(); ++i)
        for (size_t c = 0; c < 3; ++c) frame.palette[i][c] = dac_to_8bit(machine.dac[i][c]);
}

bool same_picture(const CaptureFrame& a, const CaptureFrame& b) {
    if (a.palette == b.palette) return a.pixels == b.pixels;
    // Under unequal palettes the indices alone say nothing: 3 in a and 7 in b match if both
    // entries hold the same three bytes.
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.palette[a.pixels[i]] != b.palette[b.pixels[i]]) return false;
    return true;
}

CaptureRect changed_rect(const CaptureFrame& before, const CaptureFrame& after) {
    const bool same_palette = before.palette == after.palette;
    int left = SCREEN_WIDTH, right = -1, top = SCREEN_HEIGHT, bottom = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const size_t row = static_cast<size_t>(y * SCREEN_WIDTH);
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const uint8_t a = before.pixels[row + static_cast<size_t>(x)];
            const uint8_t b = after.pixels[row + static_cast<size_t>(x)];
            const bool differs = same_palette ? a != b : before.palette[a] != after.palette[b];
            if (!differs) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // right keeps its starting -1 only if no pixel differed. Differences at (10, 5) and (14, 5)
    // alone give {10, 5, 5, 1}; the + 1 counts both edges.
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}
