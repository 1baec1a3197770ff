// SPDX-License-Identifier: MIT
// A host for in-process tests: keystrokes and mouse reports queued by the
// test, a clock that advances one millisecond a reading.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "host/machine/machine.h"

// Stands in for the keyboard, mouse, line input and clocks with queues and counters that the test
// fills and reads directly. Each feed call hands at most one queued entry to the machine, so input
// arrives step by step as the program asks for it.
class FakeHost : public Host {
public:
    std::deque<uint16_t> keystrokes;
    std::deque<std::pair<int, int>> motions;
    std::deque<std::string> lines;
    uint32_t now = 0;
    uint32_t ticks = 0;
    int64_t time_now = 0;
    int key_tests = 0;
    int motion_reads = 0;

    void feed_keyboard(bool wait) override {
        ++key_tests;
        // Throwing ends the test with a message where a real wait would hang for ever.
        if (wait && keystrokes.empty()) throw std::string("the program waits for a key the test never gives");
        if (!keystrokes.empty()) {
            machine.keyboard.push_back(keystrokes.front());
            keystrokes.pop_front();
        }
    }
    void feed_mouse() override {
        ++motion_reads;
        if (motions.empty()) return;
        // Movement is added to what the machine has not yet used, not put in its place.
        machine.mouse_mickeys_x += motions.front().first;
        machine.mouse_mickeys_y += motions.front().second;
        motions.pop_front();
    }
    bool read_line(std::string& line) override {
        if (lines.empty()) return false;
        line = lines.front();
        lines.pop_front();
        return true;
    }
    // Advances before returning, so the first reading is 1 and a loop waiting for time to pass
    // comes to an end.
    uint32_t clock_ms() override { return ++now; }
    uint32_t bios_ticks() override { return ticks; }
    int64_t calendar_time() override { return time_now; }
};
