// SPDX-License-Identifier: MIT
// The host of scripted runs: input from a script, no window, dumps of the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/headless_capture.h"
#include "host/machine/machine.h"
#include "host/start/script.h"
#include "host/start/script_player.h"

struct HeadlessOptions {
    std::string script_path;
    std::string dump_text_path;
    std::string dump_png_path;
    std::string dump_screen_path;
    std::string dump_text_memory_path;
    std::string gif_path;  // an animated GIF of the whole run
    CaptureLimits gif_limits;
    uint32_t dos_memory = DEFAULT_DOS_MEMORY;
    bool mouse = true;
    std::optional<int64_t> calendar_time;
    std::optional<uint32_t> clock_step_ms;  // a virtual clock when set
    uint32_t ticks = 0;
    bool help = false;
    bool version = false;  // --version: the version line, and no run
    std::string link_path;  // --link: the page's address playing this recording, and no run
    std::string link_site;  // --site: the page's address (default: a relative index.html)
};

// Exit statuses of the host's own.
constexpr int STATUS_HOST_ERROR = 2;
constexpr int STATUS_SCRIPT_ENDED = 3;

class HeadlessHost : public Host {
public:
    HeadlessHost(const HeadlessOptions& options, std::vector<ScriptItem> script);

    // Opens the --gif file, if one was asked for; false with a message.
    bool start_capture(std::string& error);
    void service() override;
    void pace_key_test() override;
    void feed_keyboard(bool wait) override;
    void feed_mouse() override;
    bool read_line(std::string& line) override;
    uint32_t clock_ms() override;
    uint32_t bios_ticks() override;
    int64_t calendar_time() override;

    // The dumps the options asked for, at the end of a run, and the end of
    // the capture; false if one failed.
    bool write_final_dumps();

private:
    // Ends the run where the script could not answer: status 3 when it is
    // used up, 2 when the program never takes its next item.
    [[noreturn]] void stop();

    HeadlessOptions options_;
    ScriptPlayer player_;
    HeadlessCapture capture_;
};
