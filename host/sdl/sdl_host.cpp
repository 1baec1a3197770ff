// SPDX-License-Identifier: MIT
#include "host/sdl/sdl_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "host/capture/picture_place.h"
#include "host/render/png_writer.h"
#include "host/render/printable_text.h"
#include "host/start/program_figures.h"
#include "host/live/blink.h"

namespace {

// The title follows the generations twice a second.
constexpr uint64_t TITLE_NS = 500000000ull;
// At max speed, a frame and the time until the next one: twenty times what
// the frame took, so that drawing costs the generations at most 5 %.
constexpr uint64_t UNCAPPED_TIME_PER_FRAME_TIME = 20;
// How long the title names a file just written.
constexpr uint64_t FILE_NOTICE_NS = 4000000000ull;

}  // namespace

SdlHost::SdlHost(const WindowOptions& options, ConsoleFont font, std::string picture_directory)
    : options_(options), font_(std::move(font)), picture_directory_(std::move(picture_directory)) {
    pacer_.passes_per_second = options.speed;
}

SdlHost::~SdlHost() { end_capture(); }

void SdlHost::open_window() {
    std::string error;
    if (!window_.open(options_.scale, options_.fullscreen, options_.renderer, error)) {
        std::fflush(stdout);
        std::fprintf(stderr, "ostrl115: %s\n", printable_text(error).c_str());
        std::exit(1);
    }
    window_open_ = true;
    // More frames than the display shows would only cost time.
    frame_ns_ = 1000000000ull / static_cast<uint64_t>(window_.refresh_rate());
    set_speed(pacer_.passes_per_second);  // a replay may have set it already
    SDL_StartTextInput();
}

uint64_t SdlHost::now_ns() const {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
}

void SdlHost::quit_if_closed() {
    if (!closed_) return;
    end_capture();
    std::fflush(stdout);
    SDL_Quit();
    std::exit(0);
}

bool SdlHost::present(uint64_t now) {
    const BlinkPhase phase = blink_phase_at(now / 1000000);
    if (!screen_changed(shown_, phase) && !redraw_) return false;
    redraw_ = false;
    render(phase);
    window_.show(frame_);
    std::string message;
    if (!capture_.offer(now / 1000000, message)) tell(message, capture_.failed() ? "" : capture_.path());
    return true;
}

void SdlHost::render(BlinkPhase phase) {
    if (is_text_mode(machine.video_mode)) render_text(font_, phase, frame_);
    else render_graphics(frame_);
}

void SdlHost::frame_if_due() {
    // The one clock reading a pass of the program's loop pays.
    const uint64_t now = now_ns();
    if (now < next_frame_ns_) return;
    // On time, frames keep their cadence; after a long pass, a fresh one.
    next_frame_ns_ = now < next_frame_ns_ + frame_ns_ ? next_frame_ns_ + frame_ns_ : now + frame_ns_;
    handle_events();
    if (present(now) && pacer_.passes_per_second == SPEED_MAX) {
        // Uncapped, the window's work may take only a small share of the
        // time: a frame that took long (a busy display server) puts the
        // next one off, so the drawing never holds the generations back.
        const uint64_t took = now_ns() - now;
        next_frame_ns_ = std::max(next_frame_ns_, now + took * UNCAPPED_TIME_PER_FRAME_TIME);
    }
    if (now >= next_title_ns_) update_title(now);
    quit_if_closed();
}

void SdlHost::service() {
    // The window opens when the program first shows something, so the usage
    // text and the early failures need no display.
    if (!window_open_) open_window();
    frame_if_due();
}

void SdlHost::pace_key_test() {
    if (pacer_.passes_per_second == SPEED_MAX) return;  // no second clock reading
    // Asleep until the next pass or the next frame, whichever is first:
    // never a busy wait.
    uint64_t now = now_ns();
    while (pacer_.wait_ns(now) > 0) {
        const uint64_t wake = std::min(pacer_.next_pass_ns, next_frame_ns_);
        if (wake > now) std::this_thread::sleep_for(std::chrono::nanoseconds(wake - now));
        frame_if_due();
        now = now_ns();
    }
    pacer_.passed(now);
}

void SdlHost::feed_keyboard(bool wait) {
    // Waiting for a key: asleep until an event comes or the next frame is due.
    while (wait && machine.keyboard.empty()) {
        const uint64_t now = now_ns();
        const uint64_t until_frame = next_frame_ns_ > now ? next_frame_ns_ - now : 0;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>((until_frame + 999999) / 1000000)) != 0) handle(event);
        frame_if_due();
        quit_if_closed();
    }
}

uint32_t SdlHost::clock_ms() { return static_cast<uint32_t>(now_ns() / 1000000); }

void SdlHost::handle_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handle(event);
}

void SdlHost::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        closed_ = true;
        break;
    case SDL_WINDOWEVENT:
        redraw_ = true;
        break;
    case SDL_KEYDOWN:
        handle_key_down(event.key);
        break;
    case SDL_KEYUP:
        if (const auto keystroke = keyboard_.key_up(event.key.keysym.scancode, event.key.keysym.mod))
            machine.keyboard.push_back(*keystroke);
        break;
    case SDL_TEXTINPUT:
        for (uint16_t keystroke : keyboard_.text(event.text.text)) machine.keyboard.push_back(keystroke);
        break;
    case SDL_MOUSEMOTION:
        if (options_.mouse) add_motion(event.motion.xrel, event.motion.yrel);
        break;
    default:
        break;
    }
}

void SdlHost::handle_key_down(const SDL_KeyboardEvent& key) {
    const KeyPress press = keyboard_.key_down(key.keysym.scancode, key.keysym.sym, key.keysym.mod);
    switch (press.kind) {
    case KeyPress::Kind::Keystroke:
        machine.keyboard.push_back(press.keystroke);
        break;
    case KeyPress::Kind::ToggleFullscreen:
        if (key.repeat == 0) window_.toggle_fullscreen();
        break;
    case KeyPress::Kind::Slower:
    case KeyPress::Kind::Faster: {
        const uint32_t speed = press.kind == KeyPress::Kind::Slower ? slower_speed(pacer_.passes_per_second)
                                                                   : faster_speed(pacer_.passes_per_second);
        set_speed(speed);
        if (on_speed_set) on_speed_set(speed);
        break;
    }
    case KeyPress::Kind::EndRecording:
        if (key.repeat == 0 && on_end_recording) on_end_recording();
        break;
    case KeyPress::Kind::Screenshot:
        if (key.repeat == 0) save_screenshot();
        break;
    case KeyPress::Kind::Capture:
        if (key.repeat == 0) toggle_capture();
        break;
    case KeyPress::Kind::AwaitText:
    case KeyPress::Kind::Ignore:
        break;
    }
}

void SdlHost::add_motion(int dx, int dy) {
    const SDL_Rect picture = window_.picture();
    pointer_motion_.add(dx, dy, picture.w, picture.h);
}

void SdlHost::set_speed(uint32_t passes_per_second) {
    pacer_.passes_per_second = passes_per_second;
    pacer_.next_pass_ns = 0;
    window_.set_title(window_title(program_generation_count(), generations_per_second_, program_paused(), passes_per_second) +
                      title_notes(now_ns()));
}

void SdlHost::update_title(uint64_t now) {
    next_title_ns_ = now + TITLE_NS;
    const uint32_t generation = program_generation_count();
    generations_per_second_ = generation_rate_.add(now, generation);
    window_.set_title(window_title(generation, generations_per_second_, program_paused(), pacer_.passes_per_second) +
                      title_notes(now));
}

std::string SdlHost::title_notes(uint64_t now) {
    std::string notes = title_note ? title_note() : "";
    if (capture_.capturing()) notes += " - capturing (Ctrl+F6 ends it)";
    if (now < file_notice_until_ns_) notes += " - " + file_notice_;
    return notes;
}

void SdlHost::tell(const std::string& message, const std::string& file_written) {
    std::fprintf(stderr, "ostrl115: %s\n", printable_text(message).c_str());
    if (!file_written.empty()) {
        file_notice_ = "saved " + file_written;
        file_notice_until_ns_ = now_ns() + FILE_NOTICE_NS;
    }
    if (window_open_) update_title(now_ns());
}

void SdlHost::save_screenshot() {
    // The screen as it is now, which the next frame will show.
    render(blink_phase_at(now_ns() / 1000000));
    std::string path;
    std::string error;
    if (next_picture_path(picture_directory_, "png", path, error) &&
        write_png(path, frame_.width, frame_.height, frame_.rgb, error))
        tell("screenshot " + path, path);
    else
        tell(error, "");
}

void SdlHost::toggle_capture() {
    const bool was_capturing = capture_.capturing();
    const std::string path = capture_.path();
    std::string message;
    const bool done = capture_.toggle(picture_directory_, now_ns() / 1000000, message);
    tell(message, was_capturing && done ? path : "");
}

void SdlHost::end_capture() {
    if (!capture_.capturing()) return;
    std::string message;
    capture_.finish(now_ns() / 1000000, message);
    std::fprintf(stderr, "ostrl115: %s\n", printable_text(message).c_str());
}
