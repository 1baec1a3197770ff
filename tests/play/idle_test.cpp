// SPDX-License-Identifier: MIT
// The idle actions' edge cases, in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "library/library_files.h"
#include "play/idle.h"
#include "screens/zoom.h"
#include "state/settings.h"
#include "tests/support/program_fixture.h"

namespace {

using IdleTest = ProgramFixture;

// Behind an open zoom window the picture lives in A_BACKUP: a random fill
// clears it there too, so no cells of the old picture stay around the square.
TEST_F(IdleTest, ARandomFillBehindTheZoomWindowClearsTheHiddenPicture) {
    place({{5, 5}, {6, 5}, {7, 5}});
    toggle_zoom();
    ASSERT_TRUE(zoom_on);
    ASSERT_EQ(A_BACKUP[5 * 320 + 5], 128);
    idle_mode = IDLE_RANDOM_FILL;
    rand_size = 10;
    density = 1;  // every cell of the square lives
    idle_action();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool in_square = x >= 155 && x < 165 && y >= 95 && y < 105;
            ASSERT_EQ(A_BACKUP[y * 320 + x] != 0, in_square) << x << ", " << y;
        }
    toggle_zoom();
}

// With no image in the library, the next-image action leaves the field as
// it is (the DOS program divided by the count of images, 0).
TEST_F(IdleTest, TheNextImageOfAnEmptyLibraryChangesNothing) {
    pattern_count = 0;
    place({{100, 100}, {101, 100}});
    const std::vector<uint8_t> before(cells.begin(), cells.end());
    idle_mode = IDLE_NEXT_FILE;
    next_idle_image = 0;
    idle_action();
    EXPECT_TRUE(std::vector<uint8_t>(cells.begin(), cells.end()) == before);
    EXPECT_EQ(next_idle_image, 0);
}

}  // namespace
