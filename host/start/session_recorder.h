// SPDX-License-Identifier: MIT
// A recording of a session: everything the program reads from the machine,
// written as it goes as a script that replays the session exactly.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/machine/machine.h"

class SessionRecorder : public ReadListener {
public:
    ~SessionRecorder() override;

    // Creates the file and writes what the run starts from: the program's
    // arguments, the mouse driver, the pace (passes per second, 0 for no
    // limit). False with a message when it cannot.
    bool start(const std::string& path, const std::vector<std::string>& arguments, bool mouse_driver,
               uint32_t passes_per_second, std::string& error);
    bool recording() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    // The window's pace changed.
    void speed_changed(uint32_t passes_per_second);
    // Writes what is still pending, with a last comment saying why, and
    // closes the file; the session goes on unrecorded.
    void finish(const std::string& why);

    void key_tested(bool found) override;
    void key_read(uint16_t keystroke) override;
    void mouse_read(int32_t dx, int32_t dy) override;
    void line_read(bool got, const std::string& line) override;
    void clock_read(uint32_t ms) override;
    void ticks_read(uint32_t ticks) override;
    void calendar_read(int64_t seconds) override;

private:
    // One line, flushed, so that a recording cut short by a crash or a kill
    // still replays up to its last line.
    void write(const std::string& line);
    // The key tests that found nothing since the last item; a key found by
    // a test gets its count even when it is 0.
    void write_polls(bool even_none);
    // When the next item came, for a replay at the recorded pace.
    void write_time_stamp();
    void write_key(uint16_t keystroke, bool found_by_test);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::chrono::steady_clock::time_point start_;
    uint64_t empty_polls_ = 0;
    // The replay gives a key at the test that finds it and holds it until
    // it is read: the key read then is no item of its own.
    bool key_given_ = false;
    // Readings since the last key test and the last item that found what
    // the replay gives without an item (no motion, the same tick count):
    // if the next item is for one of their kind, each needs an item of its
    // own, or the replay would hand them the next one.
    int zero_mouse_reads_ = 0;
    int same_ticks_reads_ = 0;
    bool ticks_known_ = false;
    uint32_t last_ticks_ = 0;
};
