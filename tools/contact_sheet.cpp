// SPDX-License-Identifier: MIT
#include "tools/contact_sheet.h"

#include <algorithm>

namespace {

// Three bytes a pixel, row by row from the top. rgb must have its full size before drawing, as put
// checks coordinates but not the vector.
struct Canvas {
    int width;
    int height;
    std::vector<uint8_t> rgb;

    // Pixels off the sheet are dropped, but nothing stops a drawing at the edge of its own tile.
    void put(int x, int y, const uint8_t colour[3]) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::copy(colour, colour + 3, rgb.begin() + (static_cast<size_t>(y) * width + x) * 3);
    }
    void fill(int left, int top, int w, int h, const uint8_t colour[3]) {
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) put(x, y, colour);
    }
};

void draw_pattern(Canvas& canvas, const Field& field, int left, int top) {
    const LiveBox box = live_box(field);
    // With no live cells the area keeps the background colour, without even the box.
    if (box.cells == 0) return;
    const SheetScale how = sheet_scale(box.width, box.height);
    // Rounded up, so that a partial block at the end still gets its pixel: 161 cells at shrink 2
    // take 81. Either scale or shrink is 1, so one formula serves both.
    const int shown_width = (box.width + how.shrink - 1) / how.shrink * how.scale;
    const int shown_height = (box.height + how.shrink - 1) / how.shrink * how.scale;
    const int x0 = left + (SHEET_PATTERN_WIDTH - shown_width) / 2;
    const int y0 = top + (SHEET_PATTERN_HEIGHT - shown_height) / 2;
    canvas.fill(x0, y0, shown_width, shown_height, SHEET_BOX);
    // Magnified cells keep a line of the box between them, so that each
    // shows as a cell.
    const int cell_side = how.scale >= SHEET_GRID_SCALE ? how.scale - 1 : how.scale;
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            // Dead cells are skipped, not painted, so one live cell is enough to light a pixel
            // that several share.
            if (field[static_cast<size_t>((box.top + y) * FIELD_WIDTH + box.left + x)] == 0) continue;
            canvas.fill(x0 + x / how.shrink * how.scale, y0 + y / how.shrink * how.scale, cell_side, cell_side,
                        SHEET_LIVE);
        }
}

void draw_name(Canvas& canvas, const std::string& name, const ConsoleFont& font, int left, int top) {
    const int text_left = left + (SHEET_PATTERN_WIDTH - static_cast<int>(name.size()) * FONT_WIDTH) / 2;
    for (size_t i = 0; i < name.size(); ++i) {
        // Through uint8_t because char may be signed, which would make bytes above 127 negative.
        // Bit 7 of a glyph row is its leftmost pixel.
        const Glyph& glyph = font_glyph(font, static_cast<uint8_t>(name[i]));
        for (int row = 0; row < FONT_HEIGHT; ++row)
            for (int column = 0; column < FONT_WIDTH; ++column)
                if ((glyph[row] >> (7 - column)) & 1)
                    canvas.put(text_left + static_cast<int>(i) * FONT_WIDTH + column, top + row, SHEET_NAME);
    }
}

}  // namespace

SheetScale sheet_scale(int width, int height) {
    SheetScale how;
    if (width > SHEET_PATTERN_WIDTH || height > SHEET_PATTERN_HEIGHT) {
        // The side that needs more shrinking decides: 161 x 50 gives max(2, 1) = 2.
        how.shrink = std::max((width + SHEET_PATTERN_WIDTH - 1) / SHEET_PATTERN_WIDTH,
                              (height + SHEET_PATTERN_HEIGHT - 1) / SHEET_PATTERN_HEIGHT);
        return how;
    }
    // The tighter side decides: 40 x 10 gives min(4, 10) = 4, while 3 x 3 gives 33, cut to 8. The
    // inner max avoids dividing by zero.
    how.scale = std::clamp(std::min(SHEET_PATTERN_WIDTH / std::max(width, 1), SHEET_PATTERN_HEIGHT / std::max(height, 1)),
                           1, SHEET_LARGEST_SCALE);
    return how;
}

std::vector<uint8_t> draw_contact_sheet(const std::vector<SheetImage>& images, int columns, const ConsoleFont& font,
                                        int& width, int& height) {
    // No images still make one blank tile, and a column count below 1 becomes 1.
    columns = std::max(1, std::min(columns, static_cast<int>(std::max<size_t>(images.size(), 1))));
    const int rows = std::max(1, (static_cast<int>(images.size()) + columns - 1) / columns);
    width = columns * SHEET_TILE_WIDTH;
    height = rows * SHEET_TILE_HEIGHT;
    Canvas canvas{width, height, {}};
    canvas.rgb.resize(static_cast<size_t>(width) * height * 3);
    canvas.fill(0, 0, width, height, SHEET_BACKGROUND);
    for (size_t i = 0; i < images.size(); ++i) {
        const int left = static_cast<int>(i) % columns * SHEET_TILE_WIDTH + SHEET_MARGIN;
        const int top = static_cast<int>(i) / columns * SHEET_TILE_HEIGHT + SHEET_MARGIN;
        // live_box indexes a whole field without checking its size, so an empty one must not get
        // there.
        if (!images[i].field.empty()) draw_pattern(canvas, images[i].field, left, top);
        draw_name(canvas, images[i].name, font, left, top + SHEET_PATTERN_HEIGHT + 4);
    }
    return canvas.rgb;
}
