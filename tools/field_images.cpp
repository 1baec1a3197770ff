// SPDX-License-Identifier: MIT
#include "tools/field_images.h"

#include <algorithm>
#include <cstring>

#include "engine/cells.h"
#include "library/packing.h"

// The stream is unpacked in the shared cell buffer, whose old contents are lost; field gets its
// own copy, and stays as it was when the read fails.
bool load_field(const PatternEntry& entry, Field& field) {
    if (!read_image(entry)) return false;
    decode_runs(entry.length);
    unsquish_cells();
    field.assign(field_cells(), field_cells() + FIELD_CELLS);
    return true;
}

uint16_t pack_field(const Field& field) {
    uint8_t* const cells = field_cells();
    // Cleared first, so that a field shorter than FIELD_CELLS ends in dead cells; a longer one is
    // cut.
    std::memset(cells, 0, FIELD_CELLS);
    std::copy_n(field.begin(), std::min<size_t>(field.size(), FIELD_CELLS), cells);
    squish_cells();
    return encode_runs();
}

bool place_pattern(const Pattern& pattern, int x, int y, Field& field, std::string& error) {
    // Emptied before the checks, so a refused pattern leaves a blank field, and one without cells
    // succeeds at any position.
    field.assign(FIELD_CELLS, CELL_DEAD);
    if (pattern.cells.empty()) return true;
    // In 64 bits: the Pos line and runs of an RLE file of this field can put
    // the box anywhere an int reaches, where x + width would overflow and
    // pass the test.
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + pattern.width > FIELD_WIDTH ||
        static_cast<int64_t>(y) + pattern.height > FIELD_HEIGHT) {
        error = "a pattern of " + std::to_string(pattern.width) + " x " + std::to_string(pattern.height) + " at " +
                std::to_string(x) + "," + std::to_string(y) + " reaches beyond the " + std::to_string(FIELD_WIDTH) +
                " x " + std::to_string(FIELD_HEIGHT) + " field";
        return false;
    }
    // Only the box was checked, so each cell must lie within the pattern's width and height.
    for (const auto& [cx, cy] : pattern.cells) field[static_cast<size_t>((y + cy) * FIELD_WIDTH + x + cx)] = CELL_ALIVE;
    return true;
}

void default_position(const Pattern& pattern, int& x, int& y) {
    if (pattern.on_field) {
        x = pattern.field_x;
        y = pattern.field_y;
    } else {
        // A 3 x 3 pattern lands at 158, 98. One larger than the field gets a position too, which
        // place_pattern then refuses.
        x = (FIELD_WIDTH - pattern.width) / 2;
        y = (FIELD_HEIGHT - pattern.height) / 2;
    }
}

LiveBox live_box(const Field& field) {
    LiveBox box;
    int right = 0;
    int bottom = 0;
    for (int y = 0; y < FIELD_HEIGHT; ++y) {
        for (int x = 0; x < FIELD_WIDTH; ++x) {
            if (field[static_cast<size_t>(y * FIELD_WIDTH + x)] == 0) continue;
            if (box.cells++ == 0) {
                // The first live cell seeds the edges; otherwise left would stay at its initial 0.
                box.left = right = x;
                box.top = bottom = y;
            }
            box.left = std::min(box.left, x);
            right = std::max(right, x);
            // Rows are scanned downwards, so the latest live row is the lowest and needs no max.
            bottom = y;
        }
    }
    if (box.cells > 0) {
        box.width = right - box.left + 1;
        box.height = bottom - box.top + 1;
    }
    return box;
}
