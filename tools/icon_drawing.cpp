// SPDX-License-Identifier: MIT
#include "tools/icon_drawing.h"

#include <algorithm>
#include <cstddef>

namespace {

// Entry `entry` of the program's Life gradient as 8-bit red, green and blue:
// the same cycles of 23, 28 and 33 steps as the DAC entries it sets, from
// 6-bit values.
void gradient_colour(int entry, uint8_t* rgb) {
    const int dac[3] = {(entry - 1) % 23 + 40, (entry - 1) % 28 + 35, (entry - 1) % 33 + 30};
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(dac[i] * 255 / 63);
}

int grid_cells(const Pattern& pattern) { return std::max(pattern.width, pattern.height) + 2; }

}  // namespace

IconCell icon_cell(const Pattern& pattern, int size, int x, int y) {
    const int cells = grid_cells(pattern);
    const int pitch = size / cells;
    const int gap = pitch >= 8 ? std::max(1, pitch / 6) : 0;
    // The pattern's box centred in the square, whatever the rounding left over.
    const int left = (size - pitch * pattern.width) / 2;
    const int top = (size - pitch * pattern.height) / 2;
    return {left + pitch * x + gap / 2, top + pitch * y + gap / 2, pitch - gap};
}

std::vector<uint8_t> draw_icon(const Pattern& pattern, int size) {
    std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3, 0);
    int order = 0;
    for (const auto& [x, y] : pattern.cells) {
        uint8_t colour[3];
        // Colours a few generations apart, as the cells of a moving pattern show them.
        gradient_colour(16 + 40 * order++, colour);
        const IconCell cell = icon_cell(pattern, size, x, y);
        for (int row = cell.top; row < cell.top + cell.side; ++row)
            for (int column = cell.left; column < cell.left + cell.side; ++column)
                std::copy(colour, colour + 3, rgb.begin() + (static_cast<std::ptrdiff_t>(row) * size + column) * 3);
    }
    return rgb;
}
