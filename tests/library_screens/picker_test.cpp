// SPDX-License-Identifier: MIT
// The picker's moves, results and screen, without library files.
#include <gtest/gtest.h>

#include <cstring>

#include "library/library_files.h"
#include "library_screens/picker.h"
#include "screens/input.h"
#include "screens/pc.h"
#include "tests/support/fake_host.h"

namespace {

// Each test starts on a reset machine in text mode, with the whole pattern table cleared and
// refilled so that no name from an earlier test survives. Image 3 is called p3 and has length 63,
// so a number and a length read off the screen can't be mistaken for each other.
class PickerTest : public ::testing::Test {
protected:
    FakeHost host;
    void SetUp() override {
        machine_reset(&host, DEFAULT_DOS_MEMORY, false);
        set_video_mode(MODE_TEXT_80x25);
        std::memset(pattern_table, 0, sizeof pattern_table);
        for (int i = 0; i < PATTERN_CAPACITY; ++i) {
            std::snprintf(pattern_table[i].name, NAME_BYTES, "p%d", i);
            pattern_table[i].length = static_cast<uint16_t>(60 + i);
        }
    }
    int pick(uint8_t count, std::initializer_list<uint16_t> keystrokes) {
        host.keystrokes.assign(keystrokes);
        return pick_image(pattern_names(), NAME_BYTES, count);
    }
    // Text memory holds two bytes a cell, the character before its attribute, and only the
    // characters are gathered here. Row 4, column 2 starts at byte (4 * 80 + 2) * 2 = 644.
    std::string screen(int row, int column, int width) const {
        std::string out;
        for (int i = 0; i < width; ++i) out += static_cast<char>(text_memory()[(row * 80 + column + i) * 2]);
        return out;
    }
    uint8_t attribute(int row, int column) const { return text_memory()[(row * 80 + column) * 2 + 1]; }
};

constexpr uint16_t UP = 0x48E0, DOWN = 0x50E0, LEFT = 0x4BE0, RIGHT = 0x4DE0, RETURN = 0x1C0D, ESC = 0x011B,
                   F2 = 0x3C00;

struct MoveCase {
    std::vector<uint16_t> keys;
    uint8_t chosen;
};

class PickerMoves : public PickerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PickerMoves, InAListOfTwelve) {
    std::vector<uint16_t> keys = GetParam().keys;
    keys.push_back(RETURN);
    host.keystrokes.assign(keys.begin(), keys.end());
    EXPECT_EQ(pick_image(pattern_names(), NAME_BYTES, 12), GetParam().chosen);
}

// Names stand five to a row, so Up and Down move by 5, and a move that would leave the list is
// ignored. The four keys with a low byte of 0 go 0 (Up ignored), 5, 4, 5, like their 0xE0 twins.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickerMoves,
    ::testing::Values(MoveCase{{}, 0}, MoveCase{{RIGHT, RIGHT, RIGHT, RIGHT, RIGHT}, 5},
                      MoveCase{{RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, LEFT}, 4},
                      MoveCase{{DOWN, RIGHT, DOWN}, 11},                  // Down from 6 goes to 11
                      MoveCase{{DOWN, RIGHT, RIGHT, DOWN}, 7},            // Down from 7 does nothing
                      MoveCase{{RIGHT, UP}, 1},                           // Up below 5 does nothing
                      MoveCase{{LEFT}, 0},                                // Left at 0 does nothing
                      MoveCase{{DOWN, DOWN, RIGHT, RIGHT}, 11},           // Right at 11 does nothing
                      MoveCase{{DOWN, DOWN, UP}, 5}, MoveCase{{0x4800, 0x5000, 0x4B00, 0x4D00}, 5},
                      MoveCase{{'x', 0x3B00}, 0}));

TEST_F(PickerTest, EscapeAndF2) {
    EXPECT_EQ(pick(12, {RIGHT, ESC}), PICKED_NOTHING);
    EXPECT_EQ(pick(12, {F2}), PICKED_NEW);
}

TEST_F(PickerTest, ShowsTheLayoutAndTheCurrentImage) {
    std::memcpy(pattern_table[3].name, "thirteen char", 13);  // no NUL
    host.keystrokes = {RIGHT, RIGHT, RIGHT, DOWN};
    // Read the screen at the next key wait.
    struct Snapshot : FakeHost {
        std::string seen;
        int waits = 0;
        void feed_keyboard(bool wait) override {
            // The first three waits hand over the RIGHTs, so at the fourth image 3 is current and
            // ESC is still queued. Copying here catches the screen before the picker ends.
            if (wait && ++waits == 4) {
                for (int i = 0; i < 80 * 25; ++i) seen += static_cast<char>(machine.text[i * 2]);
            }
            FakeHost::feed_keyboard(wait);
        }
    } snapshot;
    snapshot.keystrokes = {RIGHT, RIGHT, RIGHT, ESC};
    machine.host = &snapshot;
    pick_image(pattern_names(), NAME_BYTES, 12);
    ASSERT_EQ(snapshot.seen.size(), 2000u);
    const auto row = [&](int r) { return snapshot.seen.substr(static_cast<size_t>(r) * 80, 80); };
    EXPECT_EQ(row(3).substr(0, 76), "\xDA" + std::string(74, '\xC4') + "\xBF");
    EXPECT_EQ(row(4).substr(0, 64), "\xB3 p0             p1             p2             thirteen char  p4");
    // Names start at column 2 and then every 15 columns: 17, 32, 47, 62. The name without a NUL
    // fills its 13 columns and must not run on into p4.
    EXPECT_EQ(row(6).substr(0, 20), "\xB3 p10            p11");
    EXPECT_EQ(row(7).substr(0, 2), "\xC0\xC4");
    EXPECT_EQ(row(22).substr(20, 13), "Ptn #  Length");
    EXPECT_EQ(row(23).substr(22, 3), "003");
    EXPECT_EQ(row(23).substr(27, 5), "00063");
    // Column 47 is 2 + 3 * 15, the start of image 3's name. This reads text memory after the
    // picker has returned, not the snapshot.
    EXPECT_EQ(attribute(4, 47), 3);  // drawn back in cyan when the key came
    EXPECT_EQ(attribute(3, 0), 1);
}

TEST_F(PickerTest, TenImagesLeaveAnEmptyRowInTheFrame) {
    // Ten names fill rows 4 and 5 exactly, yet the frame closes on row 7 as it does for twelve.
    pick(10, {ESC});
    EXPECT_EQ(screen(5, 2, 2), "p5");
    EXPECT_EQ(screen(6, 1, 74), std::string(74, ' '));
    EXPECT_EQ(screen(7, 0, 1), "\xC0");
}

// With a count of 0 no index is valid, so RETURN must not end the picker with 0. That the later
// ESC or F2 decides the result shows it went on.
TEST_F(PickerTest, AnEmptyLibraryHasNoCurrentImage) {
    // RETURN, D and R do nothing; ESC and F2 keep their meaning.
    EXPECT_EQ(pick(0, {RETURN, 'D', 'r', RIGHT, ESC}), PICKED_NOTHING);
    EXPECT_EQ(screen(23, 22, 3), "   ");
    EXPECT_EQ(screen(4, 2, 13), std::string(13, ' '));
    EXPECT_EQ(pick(0, {RETURN, F2}), PICKED_NEW);
}

TEST_F(PickerTest, LongListsScrollInsideTheScreen) {
    // 255 names: 51 rows, 17 of them shown at a time on rows 4 to 20.
    std::vector<uint16_t> keys(60, DOWN);
    // Fifty of the sixty DOWNs reach row 50, image 250, and the other ten have no row to go to.
    // RIGHT then gives 251. With 17 rows in view the top one is 50 - 16 = 34, whose first image is
    // 34 * 5 = 170.
    keys.push_back(RIGHT);
    keys.push_back(RETURN);
    host.keystrokes.assign(keys.begin(), keys.end());
    EXPECT_EQ(pick_image(pattern_names(), NAME_BYTES, 255), 251);  // row 50, column 1
    EXPECT_EQ(screen(21, 0, 1), "\xC0");   // the frame ends above the label rows
    EXPECT_EQ(screen(20, 2, 4), "p250");   // the last row shown is the current one
    EXPECT_EQ(screen(4, 2, 4), "p170");
    EXPECT_EQ(screen(23, 22, 3), "251");
    for (int row = 22; row < 25; ++row) EXPECT_EQ(screen(row, 0, 20), std::string(20, ' ')) << row;
}

}  // namespace
