// SPDX-License-Identifier: MIT
// The icon drawn from a pattern: at every size the pattern's cells, and
// only they, in the middle of a black square.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "tools/icon_drawing.h"

namespace {

Pattern pattern_of(int width, int height, const std::vector<std::pair<int, int>>& cells) {
    Pattern pattern;
    pattern.width = width;
    pattern.height = height;
    pattern.cells = cells;
    return pattern;
}

bool lit(const std::vector<uint8_t>& rgb, int size, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * size + x) * 3;
    return rgb[at] != 0 || rgb[at + 1] != 0 || rgb[at + 2] != 0;
}

TEST(IconDrawing, EverySizeShowsThePatternsCellsAndNothingElse) {
    const Pattern glider = pattern_of(3, 3, {{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}});
    const Pattern wide = pattern_of(4, 1, {{0, 0}, {3, 0}});
    for (const Pattern* pattern : {&glider, &wide}) {
        const std::set<std::pair<int, int>> live(pattern->cells.begin(), pattern->cells.end());
        for (int size : {16, 32, 48, 256}) {
            SCOPED_TRACE(testing::Message() << pattern->width << " x " << pattern->height << " at " << size << " px");
            const std::vector<uint8_t> rgb = draw_icon(*pattern, size);
            ASSERT_EQ(rgb.size(), static_cast<size_t>(size) * size * 3);
            int lit_pixels = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) lit_pixels += lit(rgb, size, x, y);
            int drawn = 0;
            for (int cy = 0; cy < pattern->height; ++cy) {
                for (int cx = 0; cx < pattern->width; ++cx) {
                    const IconCell cell = icon_cell(*pattern, size, cx, cy);
                    ASSERT_GE(cell.side, size / 8);
                    const bool centre = lit(rgb, size, cell.left + cell.side / 2, cell.top + cell.side / 2);
                    EXPECT_EQ(centre, live.count({cx, cy}) == 1) << "cell " << cx << "," << cy;
                    if (live.count({cx, cy}) != 0) drawn += cell.side * cell.side;
                }
            }
            // Lit are the live cells' squares, whole, and nothing besides.
            EXPECT_EQ(lit_pixels, drawn);
            // One dead cell of margin on every side, the box in the middle.
            const IconCell first = icon_cell(*pattern, size, 0, 0);
            const IconCell last = icon_cell(*pattern, size, pattern->width - 1, pattern->height - 1);
            EXPECT_GE(first.left, first.side);
            EXPECT_GE(size - (last.left + last.side), first.side);
            EXPECT_LE(std::abs(first.left - (size - last.left - last.side)), 2);
        }
    }
}

}  // namespace
