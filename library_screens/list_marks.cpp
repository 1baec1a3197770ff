// SPDX-License-Identifier: MIT
#include "library_screens/list_marks.h"

#include <algorithm>
#include <cstdio>

#include "screens/text_draw.h"

namespace {

// Box characters of code page 437, with the arrows 24 and 25.
constexpr char EDGE_OPEN = '\xB4';   // the edge runs into the mark: ┤
constexpr char EDGE_CLOSE = '\xC3';  // and on out of it: ├
constexpr char THUMB = '\xBA';       // a doubled side: ║
constexpr char ARROW_UP = '\x18';
constexpr char ARROW_DOWN = '\x19';

// "┤ ↑ 085 above ├", set into the edge two columns short of the corner,
// with as many digits as the figures beside the list have.
void edge_mark(uint8_t right, uint8_t row, uint8_t attribute, char arrow, int names, const char* where) {
    char mark[24];
    const int length = std::snprintf(mark, sizeof mark, "%c %c %03d %s %c", EDGE_OPEN, arrow, names, where, EDGE_CLOSE);
    if (length <= 0 || length + 2 > right) return;
    put_chars(static_cast<uint8_t>(right - 1 - length), row, attribute, mark);
}

}  // namespace

void draw_list_marks(uint8_t right, uint8_t top, uint8_t bottom, uint8_t attribute, const ListView& view) {
    const int rows = (view.count + view.columns - 1) / view.columns;
    const int hidden_rows = rows - view.shown_rows;
    if (hidden_rows <= 0) return;
    const int above = view.first_row * view.columns;
    const int below = view.count - std::min(view.count, (view.first_row + view.shown_rows) * view.columns);
    if (above > 0) edge_mark(right, top, attribute, ARROW_UP, above, "above");
    if (below > 0) edge_mark(right, bottom, attribute, ARROW_DOWN, below, "below");
    // The thumb is to the side what the rows shown are to the list, rounded,
    // and runs from the top of the side to its foot as the list scrolls.
    const int side = bottom - top - 1;
    const int thumb = std::max(1, (side * view.shown_rows + rows / 2) / rows);
    const int start = (view.first_row * (side - thumb) + hidden_rows / 2) / hidden_rows;
    const char thumb_cell[] = {THUMB, 0};
    for (int i = 0; i < thumb; ++i) put_chars(right, static_cast<uint8_t>(top + 1 + start + i), attribute, thumb_cell);
}
