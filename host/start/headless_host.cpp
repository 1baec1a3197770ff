// SPDX-License-Identifier: MIT
#include "host/start/headless_host.h"

#include <cstdio>
#include <cstdlib>

#include "host/render/dumps.h"
#include "host/render/printable_text.h"

namespace {

ScriptClocks clocks_of(const HeadlessOptions& options) {
    return ScriptClocks{options.calendar_time, options.clock_step_ms, options.ticks};
}

// An empty path means the dump was not asked for and counts as success, so only a dump that was
// tried can fail.
bool write_dump(bool (*dump)(const std::string&, std::string&), const std::string& path) {
    if (path.empty()) return true;
    std::string error;
    if (dump(path, error)) return true;
    std::fprintf(stderr, "%s\n", printable_text(error).c_str());
    return false;
}

}  // namespace

HeadlessHost::HeadlessHost(const HeadlessOptions& options, std::vector<ScriptItem> script)
    : options_(options), player_(std::move(script), clocks_of(options)) {
    // A recording's pace times the capture.
    player_.on_pace = [this](const ScriptItem& item) {
        if (item.kind == ItemKind::Speed) capture_.set_speed(static_cast<uint32_t>(item.a));
        else if (item.kind == ItemKind::At) capture_.stamp(static_cast<uint64_t>(item.a));
    };
}

bool HeadlessHost::start_capture(std::string& error) {
    return options_.gif_path.empty() || capture_.start(options_.gif_path, options_.gif_limits, error);
}

void HeadlessHost::service() { capture_.offer(); }

bool HeadlessHost::write_final_dumps() {
    // The results are joined with &= rather than &&, so one failed dump does not keep the others
    // from being written.
    bool written = capture_.finish();
    written &= write_dump(dump_text, options_.dump_text_path);
    written &= write_dump(dump_png, options_.dump_png_path);
    written &= write_dump(dump_screen, options_.dump_screen_path);
    written &= write_dump(dump_text_memory, options_.dump_text_memory_path);
    return written;
}

void HeadlessHost::stop() {
    // A failed dump item has said why; nothing else is written then, but the
    // capture is finished. A final dump that fails is the host's error
    // whatever ended the script.
    bool dumped = false;
    if (player_.shortfall() != Shortfall::DumpFailed) dumped = write_final_dumps();
    else capture_.finish();
    // Puts the program's buffered output ahead of the closing message on standard error.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", printable_text(player_.message()).c_str());
    // Status 3 needs both a script that was used up and every final dump written; a used-up script
    // with an unwritable PNG gives 2. std::exit does not destroy a host that lives on the stack,
    // so the capture has to be finished before this point.
    std::exit(player_.shortfall() == Shortfall::UsedUp && dumped ? STATUS_SCRIPT_ENDED : STATUS_HOST_ERROR);
}

void HeadlessHost::pace_key_test() {
    // stop() does not return, so a pass is counted in the capture only when the script let the key
    // test go on.
    if (!player_.pace_key_test()) stop();
    capture_.pass();
}

void HeadlessHost::feed_keyboard(bool wait) {
    // The player does not say here whether it typed anything, so growth of the keyboard queue
    // tells: from 0 to 1 key is input, an unchanged size is not.
    const size_t waiting = machine.keyboard.size();
    if (!player_.feed_keyboard(wait)) stop();
    if (machine.keyboard.size() > waiting) capture_.input_taken();
}

void HeadlessHost::feed_mouse() {
    if (!player_.feed_mouse()) stop();
}

bool HeadlessHost::read_line(std::string& line) {
    bool got = false;
    // Two results are kept apart: a false return means the script cannot answer and ends the run,
    // while got is handed to the program as the outcome of its read.
    if (!player_.read_line(line, got)) stop();
    capture_.input_taken();
    return got;
}

uint32_t HeadlessHost::clock_ms() { return player_.clock_ms(); }
uint32_t HeadlessHost::bios_ticks() { return player_.bios_ticks(); }
int64_t HeadlessHost::calendar_time() { return player_.calendar_time(); }
