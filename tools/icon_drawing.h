// SPDX-License-Identifier: MIT
// The program's icon, drawn from a pattern rather than by hand, so that
// every size shows the same cells: the live cells as squares in colours of
// the Life gradient, on black, one dead cell of margin round the pattern.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pattern_formats.h"

// size x size red, green, blue triples, row by row from the top.
std::vector<uint8_t> draw_icon(const Pattern& pattern, int size);

// Where cell (x, y) of the pattern lies in an icon of that size: its square's
// top left and side. Squares of 8 pixels and more leave a gap between them.
struct IconCell {
    int left;
    int top;
    int side;
};
IconCell icon_cell(const Pattern& pattern, int size, int x, int y);
