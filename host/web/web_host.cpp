// SPDX-License-Identifier: MIT
#include "host/web/web_host.h"

#include <algorithm>
#include <ctime>

#include "host/machine/typed_line.h"
#include "host/start/program_figures.h"
#include "host/web/browser_calls.h"
#include "host/web/library_storage.h"
#include "host/web/page_requests.h"
#include "host/web/shared_field.h"

PageHost* page_host = nullptr;

namespace {

// A wait of the speed cap shorter than this goes on at once: timers are
// not finer, and a pass late by less is no later than the next frame.
constexpr double SHORTEST_SLEEP_MS = 1;
// The title's figures are read this often, as the window reads them.
constexpr double FIGURES_MS = 500;
// Ticks since local midnight, 1573040 of them in a day.
constexpr double TICKS_PER_SECOND = 1573040.0 / 86400;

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
    show_shared_field(pending_shared_field);
}

WebHost::WebHost(ConsoleFont font, uint32_t speed, bool mouse)
    : display_(std::move(font)), mouse_(mouse), start_ms_(browser_now_ms()) {
    pacer_.passes_per_second = speed;
    page_host = this;
    browser_show_speed(speed_label(speed));
}

void WebHost::frame_if_due(bool at_pass) {
    if (!(at_pass ? display_.frame_due_at_pass() : display_.frame_due())) return;
    display_.present();
    show_figures_if_due();
    carry_out_page_requests();
    browser_yield();
}

void WebHost::show_figures_if_due() {
    const double now = browser_now_ms();
    if (now < next_figures_ms_) return;
    next_figures_ms_ = now + FIGURES_MS;
    const uint32_t generation = program_generation_count();
    const uint64_t rate = rate_.add(static_cast<uint64_t>(now * 1e6), generation);
    std::string figures = window_title(generation, rate, program_paused(), pacer_.passes_per_second);
    if (figures == figures_) return;
    figures_ = std::move(figures);
    browser_show_figures(figures_);
}

void WebHost::service() {
    // The library is stored as each change gives back its lock.
    frame_if_due(true);
}

void WebHost::pace_key_test() {
    apply_shared_field();
    if (pacer_.passes_per_second == SPEED_MAX) return;  // no second clock reading
    // One sleep to the pass's slot, or to the next frame first.
    for (;;) {
        const double wait_ms = static_cast<double>(pacer_.wait_ns(static_cast<uint64_t>(browser_now_ms() * 1e6))) / 1e6;
        if (wait_ms < SHORTEST_SLEEP_MS) break;
        browser_sleep(std::min(wait_ms, std::max(display_.ms_until_frame(), SHORTEST_SLEEP_MS)));
        frame_if_due();
    }
    pacer_.passed(static_cast<uint64_t>(browser_now_ms() * 1e6));
}

void WebHost::feed_keyboard(bool wait) {
    // Waiting for a key: asleep until input comes or the screen may change
    // by itself (a blink), then a frame; the sleep gave the browser its turn.
    while (wait && machine.keyboard.empty()) {
        browser_sleep_until_input(std::max(display_.ms_until_blink(), SHORTEST_SLEEP_MS));
        display_.present();
        show_figures_if_due();
        carry_out_page_requests();
    }
}

bool WebHost::read_line(std::string& line) {
    return read_typed_line(line, [this] {
        feed_keyboard(true);
        const uint16_t keystroke = machine.keyboard.front();
        machine.keyboard.pop_front();
        return keystroke;
    });
}

uint32_t WebHost::clock_ms() { return static_cast<uint32_t>(browser_now_ms() - start_ms_); }

uint32_t WebHost::bios_ticks() { return static_cast<uint32_t>(browser_local_seconds() * TICKS_PER_SECOND); }

int64_t WebHost::calendar_time() { return static_cast<int64_t>(std::time(nullptr)); }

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
    next_figures_ms_ = 0;
}
