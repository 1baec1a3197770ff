// The host of scripted runs: input from a script, no window, dumps of the screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/script.h"
#include "host/machine/machine.h"

struct HeadlessOptions {
    std::string script_path;
    std::string dump_text_path;
    std::string dump_png_path;
    std::string dump_screen_path;
    std::string dump_text_memory_path;
    uint32_t dos_memory = DEFAULT_DOS_MEMORY;
    bool mouse = true;
    std::optional<int64_t> calendar_time;
    std::optional<uint32_t> clock_step_ms;  // a virtual clock when set
    uint32_t ticks = 0;
    bool help = false;
};

// Exit statuses of the host's own.
constexpr int STATUS_HOST_ERROR = 2;
constexpr int STATUS_SCRIPT_ENDED = 3;

class HeadlessHost : public Host {
public:
    HeadlessHost(const HeadlessOptions& options, std::vector<ScriptItem> script);

    void pace_key_test() override;
    void feed_keyboard(bool wait) override;
    void feed_mouse() override;
    bool read_line(std::string& line) override;
    uint32_t clock_ms() override;
    uint32_t bios_ticks() override;
    int64_t calendar_time() override;

    // The dumps the options asked for, at the end of a run; false if one failed.
    bool write_final_dumps();

private:
    // The program asked for input and the script is used up.
    [[noreturn]] void end_of_script();
    // The program waits for something the next item can never give.
    [[noreturn]] void never_taken(const char* waiting_for);
    void run_immediate_items();
    const ScriptItem* next_item();
    const ScriptItem* skip_waits();
    uint32_t now_ms() const;

    HeadlessOptions options_;
    std::vector<ScriptItem> script_;
    size_t position_ = 0;
    int32_t waits_left_ = -1;        // polls still to refuse for the current wait item
    bool empty_poll_seen_ = false;   // a key test found nothing since the last key
    uint32_t mismatched_polls_ = 0;  // key tests in a row that met an item they cannot take
    uint32_t virtual_ms_ = 0;
    uint32_t tick_base_ = 0;
    uint32_t tick_base_ms_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
