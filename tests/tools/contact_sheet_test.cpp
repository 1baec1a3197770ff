// SPDX-License-Identifier: MIT
// ostrl115-lib sheet: the library's images as one PNG, each live box
// magnified (or shrunk) in its tile with its name under it, in index order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/render/console_font.h"
#include "tests/support/library_bytes.h"
#include "tests/support/png_reader.h"
#include "tools/contact_sheet.h"
#include "tools/library_tool.h"

namespace {

namespace fs = std::filesystem;
using Cells = std::vector<std::pair<int, int>>;

const Cells GLIDER = {{101, 60}, {102, 61}, {100, 62}, {101, 62}, {102, 62}};

Cells long_row() {
    // Wider than a tile's area: drawn shrunk, half the cells to a pixel.
    Cells cells;
    for (int x = 0; x < 320; x += 2) cells.emplace_back(x, 150);
    return cells;
}

class ContactSheetTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char pattern[] = "/tmp/ostrl-sheet-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // File order is not index order: the index is read sorted by name.
        write_library(dir.string(), {{"glider", stream_of_field(field_with(GLIDER))},
                                     {"block", stream_of_field(field_with({{5, 5}, {6, 5}, {5, 6}, {6, 6}}))},
                                     {"row", stream_of_field(field_with(long_row()))}});
    }
    void TearDown() override { fs::remove_all(dir); }

    int run(const std::vector<std::string>& arguments, std::string& out, std::string& err) {
        std::ostringstream out_stream, err_stream;
        std::vector<std::string> line = {"--dir", dir.string()};
        line.insert(line.end(), arguments.begin(), arguments.end());
        const int status = run_library_tool((dir / "ostrl115-lib").string(), line, out_stream, err_stream);
        out = out_stream.str();
        err = err_stream.str();
        return status;
    }
};

bool is(const uint8_t* pixel, const uint8_t colour[3]) {
    return pixel[0] == colour[0] && pixel[1] == colour[1] && pixel[2] == colour[2];
}

TEST_F(ContactSheetTest, EveryImageInIndexOrderWithItsCellsAndName) {
    std::string out, err;
    const fs::path png = dir / "sheet.png";
    ASSERT_EQ(run({"sheet", "-o", png.string(), "--columns", "2"}, out, err), TOOL_SUCCESS) << err;
    RgbImage sheet;
    ASSERT_TRUE(read_png(png.string(), sheet));
    // Three images, two to a row: two rows of two tiles.
    EXPECT_EQ(sheet.width, 2 * SHEET_TILE_WIDTH);
    EXPECT_EQ(sheet.height, 2 * SHEET_TILE_HEIGHT);
    EXPECT_NE(out.find("3 images on a sheet of 352 x 272 pixels"), std::string::npos) << out;

    // The glider, second by name: its 3 x 3 box eight pixels a cell, in the
    // middle of its tile's area, a cell's last line and column the box's.
    const int left = SHEET_TILE_WIDTH + SHEET_MARGIN + (SHEET_PATTERN_WIDTH - 3 * 8) / 2;
    const int top = SHEET_MARGIN + (SHEET_PATTERN_HEIGHT - 3 * 8) / 2;
    for (int cy = 0; cy < 3; ++cy)
        for (int cx = 0; cx < 3; ++cx) {
            bool live = false;
            for (const auto& [x, y] : GLIDER) live = live || (x - 100 == cx && y - 60 == cy);
            for (int py = 0; py < 8; ++py)
                for (int px = 0; px < 8; ++px) {
                    const bool drawn = live && px < 7 && py < 7;
                    const uint8_t* pixel = sheet.pixel(left + cx * 8 + px, top + cy * 8 + py);
                    EXPECT_TRUE(is(pixel, drawn ? SHEET_LIVE : SHEET_BOX))
                        << "cell " << cx << "," << cy << " pixel " << px << "," << py;
                }
        }
    EXPECT_TRUE(is(sheet.pixel(left - 1, top), SHEET_BACKGROUND)) << "nothing beyond the live box";

    // Its name under it in the console font, centred.
    ConsoleFont font;
    std::string error;
    ASSERT_TRUE(load_default_console_font(font, error)) << error;
    const int name_left = SHEET_TILE_WIDTH + SHEET_MARGIN + (SHEET_PATTERN_WIDTH - 6 * FONT_WIDTH) / 2;
    const int name_top = SHEET_MARGIN + SHEET_PATTERN_HEIGHT + 4;
    for (int i = 0; i < 6; ++i)
        for (int row = 0; row < FONT_HEIGHT; ++row)
            for (int column = 0; column < FONT_WIDTH; ++column) {
                const bool set = (font_glyph(font, static_cast<uint8_t>("glider"[i]))[row] >> (7 - column)) & 1;
                EXPECT_TRUE(is(sheet.pixel(name_left + i * FONT_WIDTH + column, name_top + row),
                               set ? SHEET_NAME : SHEET_BACKGROUND))
                    << "glider"[i] << " row " << row << " column " << column;
            }

    // The block first, and the row shrunk to 160 pixels of every other cell.
    EXPECT_TRUE(is(sheet.pixel(SHEET_MARGIN + (SHEET_PATTERN_WIDTH - 16) / 2, SHEET_MARGIN + (SHEET_PATTERN_HEIGHT - 16) / 2),
                   SHEET_LIVE));
    const int row_y = SHEET_TILE_HEIGHT + SHEET_MARGIN + (SHEET_PATTERN_HEIGHT - 1) / 2;
    for (int x = 0; x < SHEET_PATTERN_WIDTH; ++x)
        EXPECT_TRUE(is(sheet.pixel(SHEET_MARGIN + x, row_y), SHEET_LIVE)) << x;
}

TEST_F(ContactSheetTest, ScalesKeepSmallPatternsVisibleAndLargeOnesWhole) {
    struct Case {
        int width, height, scale, shrink;
    };
    for (const Case& c : {Case{1, 1, 8, 1}, Case{20, 20, 5, 1}, Case{40, 30, 3, 1}, Case{160, 100, 1, 1},
                          Case{161, 10, 1, 2}, Case{320, 200, 1, 2}, Case{100, 201, 1, 3}}) {
        const SheetScale how = sheet_scale(c.width, c.height);
        EXPECT_EQ(how.scale, c.scale) << c.width << " x " << c.height;
        EXPECT_EQ(how.shrink, c.shrink) << c.width << " x " << c.height;
    }
}

TEST_F(ContactSheetTest, ABadColumnCountIsAUsageError) {
    std::string out, err;
    for (const char* columns : {"0", "256", "x", "-1"}) {
        EXPECT_EQ(run({"sheet", "--columns", columns, "-o", (dir / "s.png").string()}, out, err), TOOL_USAGE) << columns;
        EXPECT_NE(err.find("--columns needs a number of images to a row, 1 to 255"), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(dir / "s.png"));
}

}  // namespace
