// SPDX-License-Identifier: MIT
#include "host/start/replay_host.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

uint64_t steady_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// While a replay waits for the moment a key was typed, the window still
// draws and hears its events this often.
constexpr auto WAIT_SLICE = std::chrono::milliseconds(2);

const char* const RECORDING_OVER = "the recording is over";

}  // namespace

ReplayHost::ReplayHost(Host& live, std::vector<ScriptItem> script, std::string path,
                       std::function<void(uint32_t)> set_speed, bool keep_recorded_pace)
    : live_(live),
      player_(std::move(script), ScriptClocks{}),
      path_(std::move(path)),
      set_speed_(std::move(set_speed)),
      keep_recorded_pace_(keep_recorded_pace),
      follow_speed_(keep_recorded_pace),
      start_ns_(steady_ns()) {
    player_.on_pace = [this](const ScriptItem& item) { pace(item); };
}

uint64_t ReplayHost::elapsed_ms() const {
    if (!pace_clock_ms) return (steady_ns() - start_ns_) / 1000000;
    return pace_clock_ms() - pace_start_ms_;
}

void ReplayHost::watch(const std::function<void()>& live_call) {
    const size_t before = machine.keyboard.size();
    live_call();
    if (!replaying_ || machine.keyboard.size() <= before) return;
    // The live host adds keystrokes at the back; the program never sees these.
    machine.keyboard.resize(before);
    person_pressed_key_ = true;
}

void ReplayHost::pace(const ScriptItem& item) {
    if (pace_clock_ms && !pace_started_) {
        // The recording's moments count from its first item, at the program's start.
        pace_started_ = true;
        pace_start_ms_ = pace_clock_ms();
    }
    if (item.kind == ItemKind::Speed) {
        if (follow_speed_) set_speed_(static_cast<uint32_t>(item.a));
        return;
    }
    if (!keep_recorded_pace_) return;
    // Blocking reads take their item at once: the person's pause before a
    // key or a line is kept here.
    for (;;) {
        const uint64_t elapsed = elapsed_ms();
        if (person_pressed_key_ || !keep_recorded_pace_ || elapsed >= static_cast<uint64_t>(item.a)) break;
        watch([this] { live_.service(); });
        if (rest) rest(static_cast<uint64_t>(item.a) - elapsed);
        else std::this_thread::sleep_for(WAIT_SLICE);
    }
}

void ReplayHost::hand_over(const std::string& why) {
    if (!replaying_) return;
    replaying_ = false;
    // The program's clock goes on from the last reading it had.
    clock_offset_ = last_clock_ - live_.clock_ms();
    if (on_hand_over) on_hand_over(why, why == RECORDING_OVER);
    else std::fprintf(stderr, "ostrl115: the replay of %s ended (%s): the program is yours\n", path_.c_str(), why.c_str());
}

void ReplayHost::stop() {
    if (player_.shortfall() == Shortfall::UsedUp) hand_over(RECORDING_OVER);
    else hand_over(path_ + ", " + player_.message());
}

void ReplayHost::service() {
    watch([this] { live_.service(); });
    if (person_pressed_key_) hand_over("a key was pressed");
}

void ReplayHost::pace_key_test() {
    watch([this] { live_.pace_key_test(); });
    if (person_pressed_key_) hand_over("a key was pressed");
    if (replaying_ && !player_.pace_key_test()) stop();
}

void ReplayHost::feed_keyboard(bool wait) {
    if (replaying_) {
        const bool answered = player_.feed_keyboard(wait);
        if (person_pressed_key_) hand_over("a key was pressed");
        if (answered) return;
        stop();
    }
    live_.feed_keyboard(wait);
}

void ReplayHost::feed_mouse() {
    if (replaying_) {
        // The person's motion is no input while the recording plays.
        machine.mouse_mickeys_x = 0;
        machine.mouse_mickeys_y = 0;
        if (player_.feed_mouse()) return;
        stop();
    }
    live_.feed_mouse();
}

bool ReplayHost::read_line(std::string& line) {
    if (replaying_) {
        bool got = false;
        const bool answered = player_.read_line(line, got);
        if (person_pressed_key_) hand_over("a key was pressed");
        if (answered) return got;
        stop();
    }
    return live_.read_line(line);
}

uint32_t ReplayHost::clock_ms() {
    if (!replaying_) return live_.clock_ms() + clock_offset_;
    last_clock_ = player_.clock_ms();
    return last_clock_;
}

uint32_t ReplayHost::bios_ticks() { return replaying_ ? player_.bios_ticks() : live_.bios_ticks(); }

int64_t ReplayHost::calendar_time() { return replaying_ ? player_.calendar_time() : live_.calendar_time(); }
