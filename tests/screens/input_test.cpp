// SPDX-License-Identifier: MIT
// Keystrokes into KeyCodes, and the edit mode's key-or-motion read.
#include <gtest/gtest.h>

#include "screens/input.h"
#include "tests/support/fake_host.h"

namespace {

// The key text only names the case in a failure message; the translation sees the keystroke alone.
struct KeystrokeCase {
    const char* key;
    uint16_t keystroke;  // scan * 256 + character, as the BIOS gives it
    KeyCode expected;
};

class KeystrokeTest : public ::testing::TestWithParam<KeystrokeCase> {};

TEST_P(KeystrokeTest, TranslatesTheBiosKeystroke) {
    EXPECT_EQ(keycode_from_keystroke(GetParam().keystroke), GetParam().expected) << GetParam().key;
}

// The pairs separate the character byte from the scan byte. 0x4B00 and 0x4BE0 both give KEY_LEFT,
// because a character of 0 or 0xE0 leaves the choice to scan 0x4B, while 0x4B34 carries the
// character 0x34 and gives '4'. With scan 0 there is no key to look up, so 0x00E0 gives 0, but
// 0x0082 still passes its character through.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeystrokeTest,
    ::testing::Values(KeystrokeCase{"P", 0x1950, 'P'}, KeystrokeCase{"p", 0x1970, 'p'},
                      KeystrokeCase{"keypad Left, NumLock off", 0x4B00, KEY_LEFT},
                      KeystrokeCase{"grey Left", 0x4BE0, KEY_LEFT},
                      KeystrokeCase{"keypad 4, NumLock on", 0x4B34, '4'},
                      KeystrokeCase{"Alt+G", 0x2200, KEY_ALT_G}, KeystrokeCase{"Ctrl+G", 0x2207, KEY_CTRL_G},
                      KeystrokeCase{"F1", 0x3B00, KEY_F1}, KeystrokeCase{"Enter", 0x1C0D, KEY_RETURN},
                      KeystrokeCase{"grey Enter", 0xE00D, KEY_RETURN}, KeystrokeCase{"Esc", 0x011B, KEY_ESC},
                      KeystrokeCase{"Alt+224 on the keypad", 0x00E0, 0},
                      KeystrokeCase{"Alt+130 on the keypad", 0x0082, 0x82}));

class InputTest : public ::testing::Test {
protected:
    FakeHost host;
    void SetUp() override {
        machine_reset(&host, DEFAULT_DOS_MEMORY, true);
        mouse_present = 1;
        // 11 is a marker no test feeds as a motion, so a move that was never written can be told
        // from one written as 0.
        move_dx = 11;
        move_dy = 11;
    }
};

TEST_F(InputTest, ReadKeyWaitsForTheNextKey) {
    host.keystrokes = {0x3B00, 0x1C0D};
    EXPECT_EQ(read_key(), KEY_F1);
    EXPECT_EQ(read_key(), KEY_RETURN);
}

TEST_F(InputTest, MotionIsReportedAsZeroWithTheMove) {
    host.motions = {{3, -3}};
    host.keystrokes = {};
    EXPECT_EQ(read_key_or_motion(), 0);
    EXPECT_EQ(move_dx, 3);
    EXPECT_EQ(move_dy, -3);
}

TEST_F(InputTest, AWaitingKeyWinsOverMotion) {
    // Pushed straight into the machine's buffer, the key is there before the first poll.
    machine.keyboard.push_back(0x1E61);
    host.motions = {{5, 5}};
    EXPECT_EQ(read_key_or_motion(), 'a');
    EXPECT_EQ(host.motion_reads, 0);
    EXPECT_EQ(move_dx, 11);  // untouched: the motion waits for the next poll
    EXPECT_EQ(read_key_or_motion(), 0);
    EXPECT_EQ(move_dx, 5);
}

TEST_F(InputTest, MotionCountsAreTakenByTheirLowByte) {
    // The low byte is read as signed: 200 is 0xC8, 200 - 256 = -56; -300 ends in 0xD4, 212 - 256 =
    // -44.
    host.motions = {{200, -300}};  // low bytes 0xC8 and 0xD4
    EXPECT_EQ(read_key_or_motion(), 0);
    EXPECT_EQ(move_dx, -56);
    EXPECT_EQ(move_dy, -44);
}

// A host whose key arrives only after a few empty polls.
struct LateKeyHost : FakeHost {
    int empty_polls = 2;
    void feed_keyboard(bool wait) override {
        // Only polls that don't wait are held back; a blocking read gets its key at once.
        if (!wait && empty_polls > 0) {
            --empty_polls;
            return;
        }
        FakeHost::feed_keyboard(wait);
    }
};

TEST_F(InputTest, AKeyAfterPollingLeavesTheMoveAtZero) {
    LateKeyHost late;
    late.keystrokes = {0x1C0D};
    machine.host = &late;
    EXPECT_EQ(read_key_or_motion(), KEY_RETURN);
    EXPECT_EQ(move_dx, 0);
    EXPECT_EQ(move_dy, 0);
    // Each of the two empty polls is followed by one motion read, which finds nothing and writes 0
    // over the 11; the third poll finds Enter before the mouse is read again.
    EXPECT_EQ(late.motion_reads, 2);
}

TEST_F(InputTest, WithoutAMouseTheMoveIsNeverWritten) {
    mouse_present = 0;
    // The queued motion would show up in the move if the mouse were read despite mouse_present
    // being 0.
    host.motions = {{4, 4}};
    host.keystrokes = {0x3920};
    EXPECT_EQ(read_key_or_motion(), KEY_SPACE);
    EXPECT_EQ(move_dx, 11);
    EXPECT_EQ(move_dy, 11);
    EXPECT_EQ(host.motion_reads, 0);
}

}  // namespace
