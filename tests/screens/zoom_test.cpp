// SPDX-License-Identifier: MIT
// The zoom window's size and scale keys refuse a step that would not fit.
#include <gtest/gtest.h>

#include "screens/zoom.h"
#include "tests/support/program_fixture.h"

namespace {

using ZoomTest = ProgramFixture;

// Takes the zoom window through a table of single steps: each case sets the size, scale and source
// directly, opens the window, makes the step and compares the result. A refused step must leave
// size and scale as they were, and no step may move the source.
TEST_F(ZoomTest, SizeAndScaleStepsThatWouldNotFitAreRefused) {
    struct Case {
        const char* what;
        uint16_t cells, scale;
        int column, row;
        void (*step)();
        uint16_t cells_after, scale_after;
    };
    // Sizes are in cells and the scale in pixels per cell: 68 cells at scale 3 need 204 rows of a
    // 200-row screen. Changing the scale keeps 192 pixels, as 64 x 3 or 96 x 2.
    const Case cases[] = {
        {"larger than the screen is high", 64, 3, 100, 0, [] { resize_zoom(4); }, 64, 3},
        {"past the picture's right edge", 20, 3, 300, 0, [] { resize_zoom(4); }, 20, 3},
        {"past the picture's bottom edge", 20, 3, 100, 180, [] { resize_zoom(4); }, 20, 3},
        {"smaller than two cells", 4, 3, 100, 0, [] { resize_zoom(-4); }, 4, 3},
        {"a step that fits", 20, 3, 100, 0, [] { resize_zoom(4); }, 24, 3},
        {"scale 2 past the right edge", 64, 3, 250, 0, switch_zoom_scale, 64, 3},
        {"scale 2 that fits", 64, 3, 100, 0, switch_zoom_scale, 96, 2},
        {"scale 3 higher than the screen", 96, 2, 100, 0, switch_zoom_scale, 64, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zoom_cells = c.cells;
        zoom_scale = c.scale;
        zoom_source = c.row * 320 + c.column;
        toggle_zoom();
        ASSERT_TRUE(zoom_on);
        c.step();
        EXPECT_EQ(zoom_cells, c.cells_after);
        EXPECT_EQ(zoom_scale, c.scale_after);
        EXPECT_EQ(zoom_source, c.row * 320 + c.column);  // the box does not move
        // Closes the window again, so that the toggle of the next case opens it.
        toggle_zoom();
    }
    // The zoom's globals outlive this test, so they are left at fixed values, with the source at
    // column 160, row 100.
    zoom_cells = 40;
    zoom_scale = 3;
    zoom_source = 100 * 320 + 160;
}

}  // namespace
