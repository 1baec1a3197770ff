#include "host/headless/headless_host.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "host/render/dumps.h"

namespace {

// A key test meeting a line, end-of-input or mouse item this many times in a
// row is a loop that will never take it (edit mode takes mouse items between
// its key tests, so one mismatch alone proves nothing).
constexpr uint32_t MISMATCH_LIMIT = 20000;

bool write_dump(const std::string& kind, const std::string& path) {
    std::string error;
    bool written = false;
    if (kind == "text") written = dump_text(path, error);
    else if (kind == "png") written = dump_png(path, error);
    else if (kind == "text-memory") written = dump_text_memory(path, error);
    else written = dump_screen(path, error);
    if (!written) std::fprintf(stderr, "%s\n", error.c_str());
    return written;
}

}  // namespace

HeadlessHost::HeadlessHost(const HeadlessOptions& options, std::vector<ScriptItem> script)
    : options_(options), script_(std::move(script)), tick_base_(options.ticks) {}

uint32_t HeadlessHost::now_ms() const {
    if (options_.clock_step_ms) return virtual_ms_;
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

const ScriptItem* HeadlessHost::next_item() {
    return position_ < script_.size() ? &script_[position_] : nullptr;
}

void HeadlessHost::run_immediate_items() {
    while (const ScriptItem* item = next_item()) {
        if (item->kind == ItemKind::Dump) {
            if (!write_dump(item->dump_kind, item->text)) std::exit(STATUS_HOST_ERROR);
        } else if (item->kind == ItemKind::Ticks) {
            tick_base_ = static_cast<uint32_t>(item->a);
            tick_base_ms_ = now_ms();
        } else {
            return;
        }
        ++position_;
    }
}

// Items that run at once wait for the program's next request for input, so
// a dump shows the screen the program waits on, not a mode switch on the way.
void HeadlessHost::pace_key_test() { run_immediate_items(); }

// A blocking read does not poll, so pending waits are passed over.
const ScriptItem* HeadlessHost::skip_waits() {
    run_immediate_items();
    const ScriptItem* item = next_item();
    while (item != nullptr && item->kind == ItemKind::Wait) {
        ++position_;
        waits_left_ = -1;
        run_immediate_items();
        item = next_item();
    }
    return item;
}

bool HeadlessHost::write_final_dumps() {
    bool written = true;
    if (!options_.dump_text_path.empty()) written &= write_dump("text", options_.dump_text_path);
    if (!options_.dump_png_path.empty()) written &= write_dump("png", options_.dump_png_path);
    if (!options_.dump_screen_path.empty()) written &= write_dump("screen", options_.dump_screen_path);
    if (!options_.dump_text_memory_path.empty())
        written &= write_dump("text-memory", options_.dump_text_memory_path);
    return written;
}

void HeadlessHost::end_of_script() {
    write_final_dumps();
    std::fflush(stdout);
    std::fprintf(stderr, "script ended\n");
    std::exit(STATUS_SCRIPT_ENDED);
}

void HeadlessHost::never_taken(const char* waiting_for) {
    const ScriptItem& item = script_[position_];
    write_final_dumps();
    std::fflush(stdout);
    std::fprintf(stderr, "script line %d: the program waits for %s and never takes '%s'\n",
                 item.line_number, waiting_for, describe_item(item).c_str());
    std::exit(STATUS_HOST_ERROR);
}

void HeadlessHost::feed_keyboard(bool wait) {
    run_immediate_items();
    const ScriptItem* item = next_item();
    if (wait) {
        item = skip_waits();
        if (item == nullptr) end_of_script();
        if (item->kind != ItemKind::Key) never_taken("a key");
    } else {
        if (item == nullptr) end_of_script();
        if (item->kind == ItemKind::Wait) {
            if (waits_left_ < 0) waits_left_ = item->a;
            if (waits_left_ == 0) {
                waits_left_ = -1;
                ++position_;
                feed_keyboard(false);
                return;
            }
            // These polls come on top of the one before every key.
            --waits_left_;
            return;
        }
        if (item->kind != ItemKind::Key) {
            if (++mismatched_polls_ >= MISMATCH_LIMIT) never_taken("a key");
            empty_poll_seen_ = true;
            return;
        }
        // Exactly one poll finds nothing between two keys, so a run replays
        // the same number of passes every time.
        if (!empty_poll_seen_) {
            empty_poll_seen_ = true;
            return;
        }
    }
    mismatched_polls_ = 0;
    empty_poll_seen_ = false;
    machine.keyboard.push_back(script_[position_].keystroke);
    ++position_;
}

void HeadlessHost::feed_mouse() {
    run_immediate_items();
    const ScriptItem* item = next_item();
    if (item == nullptr) end_of_script();
    if (item->kind != ItemKind::Mouse) return;
    mismatched_polls_ = 0;
    machine.mouse_mickeys_x += item->a;
    machine.mouse_mickeys_y += item->b;
    ++position_;
}

bool HeadlessHost::read_line(std::string& line) {
    const ScriptItem* item = skip_waits();
    if (item == nullptr) end_of_script();
    if (item->kind == ItemKind::Eof) {
        ++position_;
        return false;
    }
    if (item->kind != ItemKind::Line) never_taken("a console line");
    line = item->text;
    ++position_;
    mismatched_polls_ = 0;
    // The console echoes what is typed, then the line end.
    for (char character : line) console_echo(character);
    console_echo('\r');
    console_echo('\n');
    return true;
}

uint32_t HeadlessHost::clock_ms() {
    if (options_.clock_step_ms) virtual_ms_ += *options_.clock_step_ms;
    return now_ms();
}

uint32_t HeadlessHost::bios_ticks() {
    // 18.2 ticks a second from whenever the count was last set.
    return tick_base_ + static_cast<uint32_t>((static_cast<uint64_t>(now_ms() - tick_base_ms_) * 182) / 10000);
}

int64_t HeadlessHost::calendar_time() {
    return options_.calendar_time ? *options_.calendar_time : static_cast<int64_t>(std::time(nullptr));
}
