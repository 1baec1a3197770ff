// SPDX-License-Identifier: MIT
#include "host/web/web_host.h"

#include <algorithm>

#include "host/web/browser_calls.h"
#include "host/web/library_storage.h"
#include "host/web/page_requests.h"
#include "host/start/program_field.h"
#include "host/start/program_figures.h"

PageHost* page_host = nullptr;

namespace {

// A wait of the speed cap shorter than this goes on at once: timers are
// not finer, and a pass late by less is no later than the next frame.
constexpr double SHORTEST_SLEEP_MS = 1;
// The longest sleep of passes on a screen that shows nothing new.
constexpr double IDLE_SLEEP_MS = 100;

std::vector<uint8_t> pending_shared_field;
bool shared_field_pending = false;

}  // namespace

void start_on_shared_field(std::vector<uint8_t> stream) {
    pending_shared_field = std::move(stream);
    shared_field_pending = true;
}

void apply_shared_field() {
    if (!shared_field_pending) return;
    shared_field_pending = false;
    program_show_field(pending_shared_field);
}

WebHost::WebHost(ConsoleFont font, uint32_t speed, bool mouse)
    : display_(font), capture_(std::move(font)), mouse_(mouse), start_ms_(browser_now_ms()) {
    pacer_.passes_per_second = speed;
    page_host = this;
    browser_show_speed(speed_label(speed));
}

WebHost::~WebHost() { capture_.end(browser_now_ms()); }

void WebHost::toggle_capture() { capture_.toggle(browser_now_ms()); }

void WebHost::frame_if_due(bool at_pass) {
    if (!(at_pass ? display_.frame_due_at_pass() : display_.frame_due())) return;
    display_.present();
    const double now = browser_now_ms();
    capture_.offer(now);
    if (now >= next_figures_ms_) update_figures(now);
    carry_out_page_requests();
    browser_yield();
}

void WebHost::service() {
    // The library is stored as each change gives back its lock.
    frame_if_due(true);
}

void WebHost::pace_key_test() {
    apply_shared_field();
    if (held_) wait_while_held();
    if (pacer_.passes_per_second == SPEED_MAX) return;  // no second clock reading
    // Every wake of the page costs the unwinding of the program's stack, so
    // the passes sleep to their slot (input ends the sleep at once) and the
    // screen is drawn after it. While the screen has shown nothing new for a
    // while (a paused field, a still life), a sleep goes on for up to
    // IDLE_SLEEP_MS and the passes it owes then catch up back to back.
    uint64_t now_ns = static_cast<uint64_t>(browser_now_ms() * 1e6);
    const double wait_ms = static_cast<double>(pacer_.wait_ns(now_ns)) / 1e6;
    if (wait_ms >= SHORTEST_SLEEP_MS) {
        const double sleep_ms = display_.idle() ? std::min(IDLE_SLEEP_MS, display_.ms_until_blink()) : wait_ms;
        browser_sleep_until_input(std::max(sleep_ms, SHORTEST_SLEEP_MS));
        if (display_.frame_due()) frame_after_sleep();
        now_ns = static_cast<uint64_t>(browser_now_ms() * 1e6);
    }
    // Held during the sleep: not one pass more.
    if (held_) {
        wait_while_held();
        now_ns = static_cast<uint64_t>(browser_now_ms() * 1e6);
    }
    pacer_.passed(now_ns);
}

void WebHost::frame_after_sleep() {
    display_.present();
    const double now = browser_now_ms();
    capture_.offer(now);
    if (now >= next_figures_ms_) update_figures(now);
    carry_out_page_requests();
}

void WebHost::feed_keyboard(bool wait) {
    // Waiting for a key: asleep until input comes or the screen may change
    // by itself (a blink), then a frame; the sleep gave the browser its turn.
    while (wait && machine.keyboard.empty()) {
        browser_sleep_until_input(std::max(display_.ms_until_blink(), SHORTEST_SLEEP_MS));
        frame_after_sleep();
    }
}

uint32_t WebHost::clock_ms() { return static_cast<uint32_t>(browser_now_ms() - start_ms_); }

void WebHost::take(const BrowserKeyResult& result) {
    for (uint16_t keystroke : result.keystrokes) {
        machine.keyboard.push_back(keystroke);
        browser_note_keystroke(keystroke);
    }
    if (result.action == KeyPress::Kind::Slower) set_speed(slower_speed(pacer_.passes_per_second));
    if (result.action == KeyPress::Kind::Faster) set_speed(faster_speed(pacer_.passes_per_second));
}

BrowserKeyResult WebHost::key_down(const BrowserKeyEvent& event) {
    BrowserKeyResult result = keyboard_.key_down(event);
    take(result);
    return result;
}

BrowserKeyResult WebHost::key_up(const BrowserKeyEvent& event) {
    BrowserKeyResult result = keyboard_.key_up(event);
    take(result);
    return result;
}

void WebHost::pointer_motion(double dx, double dy, double shown_width, double shown_height) {
    if (mouse_) pointer_motion_.add(dx, dy, shown_width, shown_height);
}

void WebHost::set_speed(uint32_t passes_per_second) {
    pacer_.passes_per_second = passes_per_second;
    pacer_.next_pass_ns = 0;
    browser_show_speed(speed_label(passes_per_second));
    browser_show_figures(window_title(program_generation_count(), generations_per_second_, program_paused(), passes_per_second));
    if (on_speed_set) on_speed_set(passes_per_second);
}

void WebHost::hold(bool held) {
    if (held == held_) return;
    held_ = held;
    const double now = browser_now_ms();
    if (held) held_since_ms_ = now;
    else held_total_ms_ += now - held_since_ms_;
}

double WebHost::unheld_ms() const {
    const double now = browser_now_ms();
    return now - held_total_ms_ - (held_ ? now - held_since_ms_ : 0);
}

void WebHost::wait_while_held() {
    while (held_) {
        browser_sleep_until_input(std::max(display_.ms_until_blink(), SHORTEST_SLEEP_MS));
        frame_after_sleep();
    }
    // The passes go on from now, not catching up the time held.
    pacer_.next_pass_ns = 0;
}

void WebHost::rest(double ms) {
    if (held_) return wait_while_held();
    browser_sleep_until_input(std::max(std::min(ms, display_.ms_until_blink()), SHORTEST_SLEEP_MS));
    if (display_.frame_due()) frame_after_sleep();
}

void WebHost::update_figures(double now_ms) {
    // Twice a second, as the window's title.
    next_figures_ms_ = now_ms + 500;
    const uint32_t generation = program_generation_count();
    generations_per_second_ = generation_rate_.add(static_cast<uint64_t>(now_ms * 1e6), generation);
    browser_show_figures(window_title(generation, generations_per_second_, program_paused(), pacer_.passes_per_second));
}
