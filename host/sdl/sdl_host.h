// SPDX-License-Identifier: MIT
// The host people run: the emulated PC in an SDL window.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "host/render/console_font.h"
#include "host/machine/machine.h"
#include "host/machine/pointer_motion.h"
#include "host/render/screen_render.h"
#include "host/sdl/key_translation.h"
#include "host/sdl/sdl_options.h"
#include "host/sdl/shown_screen.h"
#include "host/sdl/speed.h"
#include "host/sdl/window.h"
#include "host/sdl/window_title.h"

class SdlHost : public Host {
public:
    // program_directory: where Ctrl+F5 puts its screenshots (the library's).
    SdlHost(const WindowOptions& options, ConsoleFont font, std::string program_directory);

    void service() override;
    void pace_key_test() override;
    void feed_keyboard(bool wait) override;
    bool read_line(std::string& line) override;
    uint32_t clock_ms() override;
    uint32_t bios_ticks() override;
    int64_t calendar_time() override;

    // Passes per second of the program's loops (SPEED_MAX: no limit).
    void set_speed(uint32_t passes_per_second);
    // What a recording or a replay hears of the window's keys: the person
    // set the speed (Ctrl+F11, Ctrl+F12), or ended the recording (Ctrl+F9).
    std::function<void(uint32_t)> on_speed_set;
    std::function<void()> on_end_recording;
    // What the title adds after the speed (" - recording").
    std::function<std::string()> title_note;

private:
    void open_window();
    uint64_t now_ns() const;
    // Events, and a frame when one is due and the screen has changed.
    void frame_if_due();
    // False when nothing had changed, so nothing was drawn.
    bool present(uint64_t now);
    void render(BlinkPhase phase);
    void handle_events();
    void handle(const SDL_Event& event);
    void handle_key_down(const SDL_KeyboardEvent& key);
    void add_motion(int dx, int dy);
    // The program's generation count, its rate and the speed setting.
    void update_title(uint64_t now);
    void save_screenshot();
    // Closing the window ends the run at the next service call; file
    // operations never call one, so no library file is left half written.
    void quit_if_closed();

    WindowOptions options_;
    ConsoleFont font_;
    std::string program_directory_;
    Window window_;
    RgbFrame frame_;
    PassPacer pacer_;
    KeyboardTranslator keyboard_;
    bool window_open_ = false;
    bool closed_ = false;
    // The window was uncovered, resized or switched: draw even an unchanged screen.
    bool redraw_ = true;
    ShownScreen shown_;
    uint64_t frame_ns_ = 0;
    PointerMotion pointer_motion_;
    uint64_t next_frame_ns_ = 0;
    uint64_t next_title_ns_ = 0;
    GenerationRate generation_rate_;
    uint64_t generations_per_second_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
