// SPDX-License-Identifier: MIT
// Recordings: what the program read from a live host, written as a script
// that a player gives back read for read, also when it was cut short.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "host/machine/machine.h"
#include "host/start/script.h"
#include "host/start/script_player.h"
#include "host/start/session_recorder.h"

namespace {

// A live host that answers like a person at a window: keys at random key
// tests, now and then two at once; the mouse still most of the time; clock
// and tick readings that often repeat; lines of every kind, Ctrl+Z among them.
class FakeLive : public Host {
public:
    explicit FakeLive(uint32_t seed) : random_(seed) {}
    void feed_keyboard(bool wait) override {
        const uint32_t roll = static_cast<uint32_t>(random_() % 10);
        if (wait || roll < 2) push_key();
        if (roll == 0) push_key();
    }
    void feed_mouse() override {
        if (random_() % 3 != 0) return;
        machine.mouse_mickeys_x += static_cast<int32_t>(random_() % 9) - 4;
        machine.mouse_mickeys_y += static_cast<int32_t>(random_() % 5) - 2;
    }
    bool read_line(std::string& line) override {
        static const char* const LINES[] = {"GLIDER", "", "  ", "a#b  ", "\x1A", "line keys"};
        line = LINES[random_() % 6];
        return line != "\x1A";
    }
    uint32_t clock_ms() override { return ms_ += static_cast<uint32_t>(random_() % 3); }
    uint32_t bios_ticks() override { return ticks_ += random_() % 4 == 0 ? 1 : 0; }
    int64_t calendar_time() override { return 1700000000 + random_() % 2; }

private:
    void push_key() {
        // Letters, '#', the grey arrows, Ctrl+G, keypad digits without a scan code.
        static const uint16_t KEYS[] = {0x1970, 0x1950, 0x0423, 0x48E0, 0x4800, 0x2207, 0x0035, 0x3920, 0x1C0D};
        machine.keyboard.push_back(KEYS[random_() % 9]);
    }
    std::minstd_rand random_;
    uint32_t ms_ = 5;
    uint32_t ticks_ = 1000;
};

// The player as a host; where the script cannot answer it throws.
class PlayerHost : public Host {
public:
    explicit PlayerHost(std::vector<ScriptItem> script) : player(std::move(script), ScriptClocks{}) {}
    void pace_key_test() override { check(player.pace_key_test()); }
    void feed_keyboard(bool wait) override { check(player.feed_keyboard(wait)); }
    void feed_mouse() override { check(player.feed_mouse()); }
    bool read_line(std::string& line) override {
        bool got = false;
        check(player.read_line(line, got));
        return got;
    }
    uint32_t clock_ms() override { return player.clock_ms(); }
    uint32_t bios_ticks() override { return player.bios_ticks(); }
    int64_t calendar_time() override { return player.calendar_time(); }
    ScriptPlayer player;

private:
    void check(bool answered) {
        if (!answered) throw std::runtime_error(player.message());
    }
};

// A program's reads in an order of its own choosing (from its seed) and
// what they gave, one line each. Like the real program it reads the
// calendar and the clock first, and takes the key of every test that finds one.
void run_reads(uint32_t seed, int steps, std::vector<std::string>& log) {
    std::minstd_rand choose(seed);
    log.push_back("calendar " + std::to_string(calendar_time()));
    log.push_back("clock " + std::to_string(clock_ms()));
    for (int step = 0; step < steps; ++step) {
        switch (choose() % 10) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const bool found = key_available();
            log.push_back(found ? "test found" : "test none");
            if (!found) break;
            if (choose() % 2 == 0) log.push_back("clock " + std::to_string(clock_ms()));
            log.push_back("key " + std::to_string(bios_read_key()));
            break;
        }
        case 4: log.push_back("read " + std::to_string(bios_read_key())); break;
        case 5:
        case 6: {
            int16_t dx = 0, dy = 0;
            mouse_read_motion(&dx, &dy);
            log.push_back("mouse " + std::to_string(dx) + " " + std::to_string(dy));
            break;
        }
        case 7: {
            char buffer[64];
            const bool got = read_console_line(buffer, sizeof buffer);
            log.push_back(got ? std::string("line ") + buffer : "no line");
            break;
        }
        case 8: log.push_back("clock " + std::to_string(clock_ms())); break;
        default: log.push_back("ticks " + std::to_string(bios_tick_count())); break;
        }
    }
}

std::string temporary_path() {
    char pattern[] = "/tmp/ostrel-recording-XXXXXX";
    const int descriptor = mkstemp(pattern);
    close(descriptor);
    return pattern;
}

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Records the reads of seed on a fake live host; the script's text and the log.
std::string record(uint32_t seed, int steps, std::vector<std::string>& log) {
    FakeLive live(seed * 7 + 1);
    machine_reset(&live, DEFAULT_DOS_MEMORY, true);
    SessionRecorder recorder;
    const std::string path = temporary_path();
    std::string error;
    EXPECT_TRUE(recorder.start(path, {"/R", "1"}, true, 70, error)) << error;
    machine.listener = &recorder;
    run_reads(seed, steps, log);
    recorder.finish("the end");
    machine.listener = nullptr;
    const std::string text = contents(path);
    std::remove(path.c_str());
    return text;
}

// Plays a script to the same program; the log up to where the script gave out.
std::vector<std::string> replay(const std::string& text, uint32_t seed, int steps, std::string& stopped) {
    std::vector<ScriptItem> items;
    std::string error;
    EXPECT_TRUE(parse_script(text, items, error)) << error;
    PlayerHost host(std::move(items));
    machine_reset(&host, DEFAULT_DOS_MEMORY, true);
    std::vector<std::string> log;
    try {
        run_reads(seed, steps, log);
    } catch (const std::runtime_error& shortfall) {
        stopped = shortfall.what();
    }
    return log;
}

class RoundTrip : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RoundTrip, TheScriptGivesEveryReadBack) {
    constexpr int STEPS = 3000;
    std::vector<std::string> recorded;
    const std::string text = record(GetParam(), STEPS, recorded);
    std::string stopped;
    const std::vector<std::string> replayed = replay(text, GetParam(), STEPS, stopped);
    EXPECT_EQ(stopped, "");
    ASSERT_EQ(replayed.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(replayed[i], recorded[i]) << "read " << i;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoundTrip, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

TEST(Recording, NamesTheArgumentsAndTheMouse) {
    std::vector<std::string> log;
    const std::string text = record(9, 10, log);
    std::vector<ScriptItem> items;
    std::string error;
    ASSERT_TRUE(parse_script(text, items, error)) << error;
    EXPECT_EQ(script_settings(items).arguments, (std::vector<std::string>{"/R", "1"}));
    EXPECT_FALSE(script_settings(items).no_mouse);
    EXPECT_NE(text.find("\nspeed 70\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n# the end\n"), std::string::npos) << text;

    SessionRecorder recorder;
    const std::string path = temporary_path();
    EXPECT_FALSE(recorder.start(path, {"two words"}, true, 70, error));
    EXPECT_NE(error.find("'two words'"), std::string::npos) << error;
    ASSERT_TRUE(recorder.start(path, {}, false, 0, error)) << error;
    recorder.finish("closed");
    EXPECT_NE(contents(path).find("\narguments\nno-mouse\nspeed max\n"), std::string::npos) << contents(path);
    std::remove(path.c_str());
}

bool is_clock_reading(const std::string& entry) {
    return entry.rfind("clock ", 0) == 0 || entry.rfind("ticks ", 0) == 0 || entry.rfind("calendar ", 0) == 0;
}

std::vector<std::string> input_reads(const std::vector<std::string>& log) {
    std::vector<std::string> inputs;
    for (const std::string& entry : log)
        if (!is_clock_reading(entry)) inputs.push_back(entry);
    return inputs;
}

// A recording killed after any line replays the reads that line covers and
// ends at the next request for input; past its end only the clock readings
// cannot follow the recording.
TEST(Recording, CutShortAfterAnyLineReplaysItsPrefix) {
    constexpr int STEPS = 300;
    std::vector<std::string> recorded;
    const std::string text = record(11, STEPS, recorded);
    const std::vector<std::string> recorded_inputs = input_reads(recorded);
    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);) lines.push_back(line);
    size_t replayed_before = 0;
    std::string prefix;
    for (size_t count = 0; count <= lines.size(); ++count) {
        if (count > 0) prefix += lines[count - 1] + "\n";
        std::string stopped;
        const std::vector<std::string> replayed = input_reads(replay(prefix, 11, STEPS, stopped));
        ASSERT_LE(replayed.size(), recorded_inputs.size());
        for (size_t i = 0; i < replayed.size(); ++i)
            ASSERT_EQ(replayed[i], recorded_inputs[i]) << "after line " << count << ", read " << i;
        // Never a refusal: a prefix fits as well as the whole.
        EXPECT_TRUE(stopped.empty() || stopped == "script ended") << "after line " << count << ": " << stopped;
        EXPECT_GE(replayed.size(), replayed_before) << "after line " << count;
        replayed_before = replayed.size();
    }
    EXPECT_EQ(replayed_before, recorded_inputs.size());
}

}  // namespace
