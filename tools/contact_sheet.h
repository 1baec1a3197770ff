// SPDX-License-Identifier: MIT
// The library as a contact sheet: every image's live box in a tile of its
// own, magnified so that a small pattern stays visible (or shrunk to fit,
// a pixel live where any cell it stands for is), with the image's name
// under it in the program's console font, row by row in index order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/render/console_font.h"
#include "tools/field_images.h"

// A tile: the pattern's area, and the name's line of 8 x 16 characters below it.
constexpr int SHEET_PATTERN_WIDTH = 160;
constexpr int SHEET_PATTERN_HEIGHT = 100;
constexpr int SHEET_MARGIN = 8;
constexpr int SHEET_TILE_WIDTH = SHEET_PATTERN_WIDTH + 2 * SHEET_MARGIN;
constexpr int SHEET_TILE_HEIGHT = SHEET_MARGIN + SHEET_PATTERN_HEIGHT + 4 + FONT_HEIGHT + SHEET_MARGIN;
// A small pattern is drawn at most this many pixels a cell.
constexpr int SHEET_LARGEST_SCALE = 8;
// From this scale on, a live cell is drawn a pixel smaller, the box between cells.
constexpr int SHEET_GRID_SCALE = 4;
constexpr int SHEET_DEFAULT_COLUMNS = 6;

constexpr uint8_t SHEET_BACKGROUND[3] = {0, 0, 0};
constexpr uint8_t SHEET_BOX[3] = {24, 32, 48};   // the live box, dead cells
constexpr uint8_t SHEET_LIVE[3] = {255, 255, 255};
constexpr uint8_t SHEET_NAME[3] = {170, 170, 170};  // the text screens' light grey

struct SheetImage {
    std::string name;  // as stored, in code page 437
    Field field;       // empty: unreadable, drawn as its name alone
};

// How a live box is drawn: magnified `scale` times, or, when it is larger
// than the pattern's area, shrunk `shrink` times.
struct SheetScale {
    int scale = 1;
    int shrink = 1;
};
SheetScale sheet_scale(int width, int height);

// The sheet as RGB, columns tiles wide.
std::vector<uint8_t> draw_contact_sheet(const std::vector<SheetImage>& images, int columns, const ConsoleFont& font,
                                        int& width, int& height);
