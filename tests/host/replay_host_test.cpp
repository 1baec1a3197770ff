// SPDX-License-Identifier: MIT
// A recording replayed on a live host: the script answers until it is used
// up, does not fit, or the person presses a key; then the live host does.
#include <gtest/gtest.h>

#include <chrono>

#include "host/start/replay_host.h"
#include "tests/host/parsed_script.h"
#include "tests/support/fake_host.h"

namespace {

// The live host: its service() is where a window hears the person's keys.
class LiveWindow : public FakeHost {
public:
    int services = 0;
    int press_at_service = -1;  // the person presses a key at this call
    void service() override {
        if (services++ == press_at_service) machine.keyboard.push_back(0x1E61);
    }
};

class ReplayHostTest : public ::testing::Test {
protected:
    LiveWindow live;
    std::vector<uint32_t> speeds;
    std::unique_ptr<ReplayHost> replay;
    void start(const std::string& script, bool keep_recorded_pace = true) {
        replay = std::make_unique<ReplayHost>(
            live, parsed(script), "session.txt", [this](uint32_t speed) { speeds.push_back(speed); },
            keep_recorded_pace);
        machine_reset(replay.get(), DEFAULT_DOS_MEMORY, true);
    }
};

TEST_F(ReplayHostTest, APersonsKeyEndsTheReplayAndIsNotTheProgramsInput) {
    start("clock 40\npolls 0\nkey A\npolls 0\nkey B\n");
    live.keystrokes = {0x3062};  // what the person types next
    EXPECT_EQ(clock_ms(), 40u);
    ASSERT_TRUE(key_available());
    EXPECT_EQ(bios_read_key() & 0xFF, 'A');
    EXPECT_TRUE(replay->replaying());
    live.press_at_service = live.services;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(key_available());  // the live host's key; the pressed 'a' went nowhere
    EXPECT_EQ(bios_read_key() & 0xFF, 'b');
    EXPECT_FALSE(replay->replaying());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("the replay of session.txt ended (a key was pressed)"),
              std::string::npos);
    // The program's clock goes on from its last reading, not from the live host's.
    EXPECT_EQ(clock_ms(), 41u);
}

TEST_F(ReplayHostTest, AUsedUpRecordingHandsOverToTheLiveHost) {
    start("clock 7\nmouse 2 3\n");
    live.motions = {{9, 9}};
    int16_t dx = 0, dy = 0;
    clock_ms();
    machine.mouse_mickeys_x = 50;  // the person's motion is no input during the replay
    mouse_read_motion(&dx, &dy);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, 3);
    ::testing::internal::CaptureStderr();
    mouse_read_motion(&dx, &dy);
    EXPECT_EQ(dx, 9);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("(the recording is over)"), std::string::npos);
}

TEST_F(ReplayHostTest, ARecordingThatDoesNotFitSaysWhereAndHandsOver) {
    start("# a recording\nline NAME\n");
    live.keystrokes = {0x1E61};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(bios_read_key() & 0xFF, 'a');
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "session.txt, script line 2: the program waits for a key and never takes 'line NAME'"),
              std::string::npos);
    EXPECT_FALSE(replay->replaying());
}

TEST_F(ReplayHostTest, TheRecordedSpeedsApplyUntilThePersonSetsOne) {
    start("speed 35\npolls 1\nspeed max\npolls 1\nspeed 70\npolls 0\nkey A\n");
    EXPECT_FALSE(key_available());
    EXPECT_FALSE(key_available());
    replay->person_set_speed();
    EXPECT_TRUE(key_available());
    EXPECT_EQ(speeds, (std::vector<uint32_t>{35, 0}));
    start("speed 35\npolls 0\nkey A\n", false);
    EXPECT_TRUE(key_available());
    EXPECT_TRUE(speeds.size() == 2) << "a --speed of the person's own";
}

TEST_F(ReplayHostTest, AKeyWaitsForTheMomentItWasTyped) {
    start("at 30\nkey A\n");
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(bios_read_key() & 0xFF, 'A');
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(25));
    EXPECT_GT(live.services, 1) << "the window draws and hears events while it waits";
    // With a speed of the person's own, no waiting.
    start("at 60000\nkey A\n", false);
    EXPECT_EQ(bios_read_key() & 0xFF, 'A');
}

}  // namespace
