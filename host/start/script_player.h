// SPDX-License-Identifier: MIT
// A script played into the emulated PC: what the headless host runs on,
// and what the window replays a recording with. It feeds the machine as a
// Host does; where the script cannot give what the program asks for, it
// says so and the host decides (end the run, or hand over to a person).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/start/script.h"

struct ScriptClocks {
    std::optional<int64_t> calendar_time;   // none: the real time
    std::optional<uint32_t> clock_step_ms;  // a virtual clock when set
    uint32_t ticks = 0;                     // the BIOS tick count at start
};

// Why a call could not be answered.
enum class Shortfall {
    None,
    UsedUp,      // the program asks for input and the script has no more
    NeverTaken,  // the next item is one the program never takes here
    DumpFailed,  // a dump item could not be written
};

class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptItem> script, const ScriptClocks& clocks);

    // Each does what the Host call of the same name does; false when the
    // script cannot answer, with shortfall() and message() saying why.
    bool pace_key_test();
    bool feed_keyboard(bool wait);
    bool feed_mouse();
    // got: a line (false: the end of input).
    bool read_line(std::string& line, bool& got);
    // Clock readings are always answered.
    uint32_t clock_ms();
    uint32_t bios_ticks();
    int64_t calendar_time();

    Shortfall shortfall() const { return shortfall_; }
    const std::string& message() const { return message_; }

    // Speed and at items, as the script passes them (they are no input).
    std::function<void(const ScriptItem&)> on_pace;

private:
    bool used_up();
    bool never_taken(const char* waiting_for);
    bool run_immediate_items(bool input_request);
    const ScriptItem* next_item();
    const ScriptItem* skip_waits();
    uint32_t now_ms() const;

    std::vector<ScriptItem> script_;
    size_t position_ = 0;
    ScriptClocks clocks_;
    // A script with clock items keeps the time itself (a recording does):
    // the readings of the clocks take its clock, ticks and time items.
    bool keeps_time_ = false;
    // From the first polls item on, every key test must be one the script
    // counted: a recording that no longer fits the program stops at once.
    bool counted_ = false;
    int64_t waits_left_ = -1;        // polls still to refuse for the current wait item
    int64_t polls_left_ = -1;        // the same for the current polls item
    bool empty_poll_seen_ = false;   // a key test found nothing since the last key
    uint32_t mismatched_polls_ = 0;  // key tests in a row that met an item they cannot take
    uint32_t virtual_ms_ = 0;
    uint32_t script_ms_ = 0;         // the last clock item's reading
    uint32_t tick_base_ = 0;
    uint32_t tick_base_ms_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    Shortfall shortfall_ = Shortfall::None;
    std::string message_;
};
