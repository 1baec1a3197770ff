// SPDX-License-Identifier: MIT
// The marks a scrolled list carries on its frame: how many names lie above
// and below the rows shown, on the top and bottom edges, and where those
// rows stand in the whole list, as a thumb on the right side. A list whose
// names all show gets no marks, so its frame stays as drawn.
#pragma once

#include <cstdint>

struct ListView {
    int first_row;   // the name row shown first
    int shown_rows;  // name rows inside the frame
    int columns;     // names a row
    int count;       // names in the list
};

// Over the frame drawn with draw_box(left, top, right, bottom, attribute).
void draw_list_marks(uint8_t right, uint8_t top, uint8_t bottom, uint8_t attribute, const ListView& view);
