// SPDX-License-Identifier: MIT
// A recording replayed on a live host: the script answers until it is used
// up, does not fit, or the person presses a key; then the live host does.
#include <gtest/gtest.h>

#include <chrono>

#include "host/machine/typed_line.h"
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

TEST_F(ReplayHostTest, AHostsOwnPaceClockTimesTheMomentsAndItsRestWaitsForThem) {
    start("speed 70\nat 500\nkey A\nat 800\nkey B\n");
    uint64_t now = 1000;  // a clock that stands still unless rested on, as a held page's does
    std::vector<uint64_t> rests;
    replay->pace_clock_ms = [&now] { return now; };
    replay->rest = [&](uint64_t left) {
        rests.push_back(left);
        now += left;
    };
    EXPECT_EQ(bios_read_key() & 0xFF, 'A');
    now += 100;
    EXPECT_EQ(bios_read_key() & 0xFF, 'B');
    EXPECT_EQ(rests, (std::vector<uint64_t>{500, 200}));
}

TEST_F(ReplayHostTest, APaceThePersonSetsLetsTheKeysComeAtOnce) {
    start("at 60000\nkey A\n");
    replay->person_set_speed();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(bios_read_key() & 0xFF, 'A');
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
}

TEST_F(ReplayHostTest, AHostThatShowsTheEndHearsWhyInsteadOfStandardError) {
    start("clock 7\n");
    std::vector<std::pair<std::string, bool>> ends;
    replay->on_hand_over = [&ends](const std::string& why, bool whole) { ends.emplace_back(why, whole); };
    live.keystrokes = {0x1E61};
    ::testing::internal::CaptureStderr();
    clock_ms();
    EXPECT_EQ(bios_read_key() & 0xFF, 'a');
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ends, (std::vector<std::pair<std::string, bool>>{{"the recording is over", true}}));
}

// A recording that ends in the middle of a typed name leaves it on the
// screen, and the person types on from there: Backspace reaches into the
// part the recording typed.
TEST_F(ReplayHostTest, ARecordingEndingInATypedLineHandsTheLineOver) {
    class TypingWindow : public LiveWindow {
    public:
        bool read_line(std::string& line) override {
            return read_typed_line(line, [this] {
                const uint16_t keystroke = keystrokes.front();
                keystrokes.pop_front();
                return keystroke;
            });
        }
    } typing;
    replay = std::make_unique<ReplayHost>(typing, parsed("typed g\ntyped l\ntyped x\n"), "session.txt",
                                          [](uint32_t) {}, false);
    machine_reset(replay.get(), DEFAULT_DOS_MEMORY, true);
    set_video_mode(MODE_TEXT_80x25);
    set_cursor_position(16, 44);
    typing.keystrokes = {0x0E08, 0x1769, 0x2064, 0x1265, 0x1372, 0x1C0D};  // Backspace, "ider", RETURN
    ::testing::internal::CaptureStderr();
    char buffer[32] = {};
    ASSERT_TRUE(read_console_line(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), "glider\n");
    std::string echo;
    for (int column = 44; column < 52; ++column) echo += static_cast<char>(machine.text[(16 * 80 + column) * 2]);
    EXPECT_EQ(echo, "glider  ");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("(the recording is over)"), std::string::npos);
    EXPECT_FALSE(replay->replaying());
}

}  // namespace
