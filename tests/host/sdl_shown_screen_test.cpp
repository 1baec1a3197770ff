// SPDX-License-Identifier: MIT
// The window draws again only when the picture would change.
#include <gtest/gtest.h>

#include "host/machine/machine.h"
#include "host/sdl/shown_screen.h"

namespace {

// Checks when screen_changed reports that the window needs drawing again, by changing one piece of
// the global machine at a time and asking. The calls in a test build on each other: a true answer
// also records the present picture in shown, so the same question straight afterwards gives false.
// Reordering the lines therefore changes the expected answers. The fixture resets machine before
// each test, and each test gets its own empty ShownScreen.
constexpr BlinkPhase ALL_SHOWN{true, true};
// The first value is for blinking characters and the second for the cursor.
constexpr BlinkPhase CURSOR_OFF{true, false};
constexpr BlinkPhase BLINKING_OFF{false, true};

class ShownScreenTest : public ::testing::Test {
protected:
    ShownScreen shown;
    void SetUp() override { machine_reset(nullptr, DEFAULT_DOS_MEMORY, false); }
};

TEST_F(ShownScreenTest, GraphicsChangeWithAPixelOrThePalette) {
    machine.video_mode = MODE_VGA_256;
    EXPECT_TRUE(screen_changed(shown, ALL_SHOWN));  // nothing shown yet
    EXPECT_FALSE(screen_changed(shown, ALL_SHOWN));
    EXPECT_FALSE(screen_changed(shown, CURSOR_OFF)) << "no cursor, no blinking in graphics";
    // The last pixel, so a comparison that stops short of the end of the picture fails here.
    machine.vga[SCREEN_PIXELS - 1] = 7;
    EXPECT_TRUE(screen_changed(shown, ALL_SHOWN));
    EXPECT_FALSE(screen_changed(shown, ALL_SHOWN));
    // Flipping a bit guarantees a different colour value whatever the reset left there.
    machine.dac[7][2] ^= 1;
    EXPECT_TRUE(screen_changed(shown, ALL_SHOWN));
    EXPECT_FALSE(screen_changed(shown, ALL_SHOWN));
    machine.video_mode = MODE_TEXT_80x25;
    EXPECT_TRUE(screen_changed(shown, ALL_SHOWN));
}

TEST_F(ShownScreenTest, TextChangesWithItsCharactersAndAVisibleCursor) {
    machine.video_mode = MODE_TEXT_80x25;
    machine.cursor_visible = false;
    EXPECT_TRUE(screen_changed(shown, ALL_SHOWN));
    // A hidden cursor neither blinks nor moves on the screen.
    EXPECT_FALSE(screen_changed(shown, CURSOR_OFF));
    machine.cursor_column = 5;
    EXPECT_FALSE(screen_changed(shown, ALL_SHOWN));
    machine.dac[1][0] ^= 1;
    EXPECT_FALSE(screen_changed(shown, ALL_SHOWN)) << "the text colours are fixed";
    // A cell takes two bytes, character then attribute, so 2 * 80 * 24 = 3840 is the first
    // character of the bottom row.
    machine.text[2 * 80 * 24] = 'X';
    EXPECT_TRUE(screen_changed(shown, ALL_SHOWN));
    machine.cursor_visible = true;
    EXPECT_TRUE(screen_changed(shown, ALL_SHOWN));
    EXPECT_TRUE(screen_changed(shown, CURSOR_OFF));
    EXPECT_TRUE(screen_changed(shown, ALL_SHOWN));
    machine.cursor_row = 3;
    EXPECT_TRUE(screen_changed(shown, ALL_SHOWN));
    EXPECT_FALSE(screen_changed(shown, ALL_SHOWN));
}

TEST_F(ShownScreenTest, BlinkPhaseCountsOnlyWhereSomethingBlinks) {
    machine.video_mode = MODE_TEXT_80x25;
    machine.cursor_visible = false;
    EXPECT_TRUE(screen_changed(shown, ALL_SHOWN));
    EXPECT_FALSE(screen_changed(shown, BLINKING_OFF));
    // Byte 1 is the attribute of the top left cell, and its top bit makes the character blink. The
    // next call sees a new attribute as well as a new phase; the one after it differs in the phase
    // alone.
    machine.text[1] |= 0x80;
    EXPECT_TRUE(screen_changed(shown, BLINKING_OFF));
    EXPECT_TRUE(screen_changed(shown, ALL_SHOWN));
    EXPECT_FALSE(screen_changed(shown, ALL_SHOWN));
}

}  // namespace
