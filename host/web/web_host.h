// SPDX-License-Identifier: MIT
// The host of the page: the emulated PC on a canvas, keys and mouse from the
// browser, paced like the window (70 passes a second by default, up to no
// limit), giving the browser its turn inside the PC services the program
// calls anyway.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/machine/machine.h"
#include "host/machine/pointer_motion.h"
#include "host/live/live_host.h"
#include "host/live/speed.h"
#include "host/live/window_title.h"
#include "host/web/browser_keys.h"
#include "host/web/page_capture.h"
#include "host/web/web_display.h"

// The page's hooks into the running host.
class PageHost {
public:
    virtual ~PageHost() = default;
    virtual BrowserKeyResult key_down(const BrowserKeyEvent& event) = 0;
    virtual BrowserKeyResult key_up(const BrowserKeyEvent& event) = 0;
    // Pointer motion in canvas pixels, the canvas shown this large on the page.
    virtual void pointer_motion(double dx, double dy, double shown_width, double shown_height) = 0;
    virtual void set_speed(uint32_t passes_per_second) = 0;
    virtual uint32_t speed() const = 0;
    // Ctrl+F6 or the Capture button.
    virtual void toggle_capture() = 0;
    // The embed's click: the program waits, and goes on when let go.
    virtual void hold(bool held) = 0;
};

// The host that is running, for the page's calls.
extern PageHost* page_host;

// The field of a shared link, shown at the program's first key test as if
// it were the library's first image.
void start_on_shared_field(std::vector<uint8_t> stream);
// At a key test: puts the shared field in place the first time.
void apply_shared_field();

class WebHost : public LiveHost, public PageHost {
public:
    WebHost(ConsoleFont font, uint32_t speed, bool mouse);
    // A capture that still runs ends and downloads.
    ~WebHost() override;

    void service() override;
    void pace_key_test() override;
    void feed_keyboard(bool wait) override;
    uint32_t clock_ms() override;

    BrowserKeyResult key_down(const BrowserKeyEvent& event) override;
    BrowserKeyResult key_up(const BrowserKeyEvent& event) override;
    void pointer_motion(double dx, double dy, double shown_width, double shown_height) override;
    void set_speed(uint32_t passes_per_second) override;
    uint32_t speed() const override { return pacer_.passes_per_second; }
    void toggle_capture() override;

    // A run link's replay: its recorded moments are timed by the page's
    // clock less the time held, and it waits for them here, with frames.
    void hold(bool held) override;
    double unheld_ms() const;
    void rest(double ms);
    // After every change of the speed setting.
    std::function<void(uint32_t)> on_speed_set;

private:
    void wait_while_held();
    bool held_ = false;
    double held_since_ms_ = 0;
    double held_total_ms_ = 0;

    // A frame, the page's requests and the browser's turn, when a frame is
    // due (checked at every 16th call when at_pass).
    void frame_if_due(bool at_pass = false);
    // The same after a sleep, which gave the browser its turn already.
    void frame_after_sleep();
    void take(const BrowserKeyResult& result);
    // The generation count, its rate and the speed setting in the page's title.
    void update_figures(double now_ms);

    WebDisplay display_;
    PageCapture capture_;
    PassPacer pacer_;
    BrowserKeyboard keyboard_;
    bool mouse_;
    PointerMotion pointer_motion_;
    double start_ms_;
    double next_figures_ms_ = 0;
    GenerationRate generation_rate_;
    uint64_t generations_per_second_ = 0;
};
