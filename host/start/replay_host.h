// SPDX-License-Identifier: MIT
// A recording replayed on a live host (the window): the script answers what
// the program reads, at the pace it was recorded, until it is used up, no
// longer fits, or a person presses a key; from then on the live host
// answers and the person has the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/machine/machine.h"
#include "host/start/script.h"
#include "host/start/script_player.h"

class ReplayHost : public Host {
public:
    // set_speed sets the live host's passes per second (0: no limit); with
    // keep_recorded_pace the replay follows the recording's speed items and
    // waits for each key and line until the moment it was typed.
    ReplayHost(Host& live, std::vector<ScriptItem> script, std::string path,
               std::function<void(uint32_t)> set_speed, bool keep_recorded_pace);

    void service() override;
    void pace_key_test() override;
    void feed_keyboard(bool wait) override;
    void feed_mouse() override;
    bool read_line(std::string& line) override;
    uint32_t clock_ms() override;
    uint32_t bios_ticks() override;
    int64_t calendar_time() override;

    bool replaying() const { return replaying_; }
    // The person set the pace: the recording's speed items and moments give way.
    void person_set_speed() {
        follow_speed_ = false;
        keep_recorded_pace_ = false;
    }

    // What a host that is not the window makes of the replay's end (the
    // page shows it): why, and whether the recording was played whole.
    // Without it, standard error says so.
    std::function<void(const std::string& why, bool played_whole)> on_hand_over;
    // The clock of the recorded pace, in milliseconds from any start, and
    // the wait of a slice of it with the live host's frames and events
    // (the page's main thread must not sleep). Without them, the steady
    // clock and a sleep.
    std::function<uint64_t()> pace_clock_ms;
    std::function<void(uint64_t ms_left)> rest;

private:
    // Where the script cannot answer: its message, then the person's turn.
    void stop();
    void hand_over(const std::string& why);
    // A live call for the window's frames and events; a keystroke that it
    // put into the buffer is the person's, and ends the replay.
    void watch(const std::function<void()>& live_call);
    void pace(const ScriptItem& item);
    uint64_t elapsed_ms() const;

    Host& live_;
    ScriptPlayer player_;
    std::string path_;
    std::function<void(uint32_t)> set_speed_;
    bool keep_recorded_pace_;
    bool follow_speed_;
    uint64_t pace_start_ms_ = 0;
    bool pace_started_ = false;
    bool replaying_ = true;
    bool person_pressed_key_ = false;
    uint32_t last_clock_ = 0;   // the last reading the script gave
    uint32_t clock_offset_ = 0;  // after the hand-over: the live clock goes on from it
    uint64_t start_ns_;
};
