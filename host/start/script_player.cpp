// SPDX-License-Identifier: MIT
#include "host/start/script_player.h"

#include <algorithm>
#include <ctime>

#include "host/machine/machine.h"
#include "host/render/dumps.h"

namespace {

// A key test meeting a line, end-of-input or mouse item this many times in a
// row is a loop that will never take it (edit mode takes mouse items between
// its key tests, so one mismatch alone proves nothing).
constexpr uint32_t MISMATCH_LIMIT = 20000;

bool write_dump(const std::string& kind, const std::string& path, std::string& error) {
    if (kind == "text") return dump_text(path, error);
    if (kind == "png") return dump_png(path, error);
    return dump_screen(path, error);
}

}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptItem> script, const ScriptClocks& clocks)
    : script_(std::move(script)), clocks_(clocks), tick_base_(clocks.ticks) {
    keeps_time_ = std::any_of(script_.begin(), script_.end(),
                              [](const ScriptItem& item) { return item.kind == ItemKind::Clock; });
}

uint32_t ScriptPlayer::now_ms() const {
    if (keeps_time_) return script_ms_;
    if (clocks_.clock_step_ms) return virtual_ms_;
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Settings were taken before the run, pace items go to on_pace, and a
// used-up polls item (polls 0) lets the key after it come at once.
const ScriptItem* ScriptPlayer::next_item() {
    while (position_ < script_.size()) {
        const ScriptItem& item = script_[position_];
        if (is_pace_item(item)) {
            ++position_;
            if (on_pace) on_pace(item);
        } else if (item.kind == ItemKind::Arguments || item.kind == ItemKind::NoMouse) {
            ++position_;
        } else if (item.kind == ItemKind::Polls && item.a == 0) {
            ++position_;
            counted_ = true;
            empty_poll_seen_ = true;
        } else {
            return &item;
        }
    }
    return nullptr;
}

bool ScriptPlayer::used_up() {
    shortfall_ = Shortfall::UsedUp;
    message_ = "script ended";
    return false;
}

bool ScriptPlayer::never_taken(const char* waiting_for) {
    const ScriptItem& item = script_[position_];
    shortfall_ = Shortfall::NeverTaken;
    message_ = "script line " + std::to_string(item.line_number) + ": the program waits for " + waiting_for +
               " and never takes '" + describe_item(item) + "'";
    return false;
}

// Dumps wait for a request for input, so that they show the screen the
// program waits on, not a mode switch on the way; ticks and time items run
// at any reading too, unless the script keeps the time, where each belongs
// to one reading.
bool ScriptPlayer::run_immediate_items(bool input_request) {
    while (const ScriptItem* item = next_item()) {
        if (item->kind == ItemKind::Dump && input_request) {
            if (!write_dump(item->dump_kind, item->text, message_)) {
                shortfall_ = Shortfall::DumpFailed;
                ++position_;
                return false;
            }
        } else if (item->kind == ItemKind::Ticks && !keeps_time_) {
            tick_base_ = static_cast<uint32_t>(item->a);
            tick_base_ms_ = now_ms();
        } else if (item->kind == ItemKind::Time && !keeps_time_) {
            clocks_.calendar_time = item->a;
        } else {
            return true;
        }
        ++position_;
    }
    return true;
}

bool ScriptPlayer::pace_key_test() { return run_immediate_items(true); }

// A blocking read does not poll, so pending waits are passed over; polls
// are counted, and a blocking read before they are used up does not fit.
const ScriptItem* ScriptPlayer::skip_waits() {
    const ScriptItem* item = next_item();
    while (item != nullptr && item->kind == ItemKind::Wait) {
        ++position_;
        waits_left_ = -1;
        if (!run_immediate_items(true)) return nullptr;
        item = next_item();
    }
    return item;
}

bool ScriptPlayer::feed_keyboard(bool wait) {
    if (!run_immediate_items(true)) return false;
    const ScriptItem* item = next_item();
    if (wait) {
        item = skip_waits();
        if (shortfall_ == Shortfall::DumpFailed) return false;
        if (item == nullptr) return used_up();
        if (item->kind != ItemKind::Key) return never_taken("a key");
    } else {
        if (item == nullptr) return used_up();
        if (item->kind == ItemKind::Wait) {
            if (waits_left_ < 0) waits_left_ = item->a;
            if (waits_left_ == 0) {
                waits_left_ = -1;
                ++position_;
                return feed_keyboard(false);
            }
            // These polls come on top of the one before every key.
            --waits_left_;
            return true;
        }
        if (item->kind == ItemKind::Polls) {
            counted_ = true;
            if (polls_left_ < 0) polls_left_ = item->a;
            if (--polls_left_ == 0) {
                // Used up at its last poll, so that the reading after it
                // meets the next item; the key after it comes at once.
                polls_left_ = -1;
                ++position_;
                empty_poll_seen_ = true;
            }
            return true;
        }
        if (item->kind != ItemKind::Key) {
            if (counted_ || ++mismatched_polls_ >= MISMATCH_LIMIT) return never_taken("a key");
            empty_poll_seen_ = true;
            return true;
        }
        // Exactly one poll finds nothing between two keys, so a run replays
        // the same number of passes every time.
        if (!empty_poll_seen_) {
            empty_poll_seen_ = true;
            return true;
        }
    }
    mismatched_polls_ = 0;
    empty_poll_seen_ = false;
    machine.keyboard.push_back(item->keystroke);
    ++position_;
    return true;
}

bool ScriptPlayer::feed_mouse() {
    if (!run_immediate_items(true)) return false;
    const ScriptItem* item = next_item();
    if (item == nullptr) return used_up();
    if (item->kind != ItemKind::Mouse) return true;
    mismatched_polls_ = 0;
    machine.mouse_mickeys_x += static_cast<int32_t>(item->a);
    machine.mouse_mickeys_y += static_cast<int32_t>(item->b);
    ++position_;
    return true;
}

bool ScriptPlayer::read_line(std::string& line, bool& got) {
    if (!run_immediate_items(true)) return false;
    const ScriptItem* item = skip_waits();
    if (shortfall_ == Shortfall::DumpFailed) return false;
    if (item == nullptr) return used_up();
    if (item->kind == ItemKind::Eof) {
        ++position_;
        got = false;
        return true;
    }
    if (item->kind != ItemKind::Line) return never_taken("a console line");
    line = item->text;
    ++position_;
    mismatched_polls_ = 0;
    // The console echoes what is typed, then the line end; Ctrl+Z alone on
    // a line is its end of input.
    for (char character : line) console_echo(character);
    console_echo('\r');
    console_echo('\n');
    got = line != "\x1A";
    return true;
}

uint32_t ScriptPlayer::clock_ms() {
    run_immediate_items(false);
    const ScriptItem* item = next_item();
    if (keeps_time_) {
        if (item != nullptr && item->kind == ItemKind::Clock) {
            script_ms_ = static_cast<uint32_t>(item->a);
            ++position_;
        }
        return script_ms_;
    }
    if (clocks_.clock_step_ms) virtual_ms_ += *clocks_.clock_step_ms;
    return now_ms();
}

uint32_t ScriptPlayer::bios_ticks() {
    run_immediate_items(false);
    if (keeps_time_) {
        const ScriptItem* item = next_item();
        if (item != nullptr && item->kind == ItemKind::Ticks) {
            tick_base_ = static_cast<uint32_t>(item->a);
            ++position_;
        }
        return tick_base_;
    }
    // 18.2 ticks a second from whenever the count was last set.
    return tick_base_ + static_cast<uint32_t>((static_cast<uint64_t>(now_ms() - tick_base_ms_) * 182) / 10000);
}

int64_t ScriptPlayer::calendar_time() {
    run_immediate_items(false);
    if (keeps_time_) {
        const ScriptItem* item = next_item();
        if (item != nullptr && item->kind == ItemKind::Time) {
            clocks_.calendar_time = item->a;
            ++position_;
        }
    }
    return clocks_.calendar_time ? *clocks_.calendar_time : static_cast<int64_t>(std::time(nullptr));
}
