// SPDX-License-Identifier: MIT
#include "host/headless/headless_host.h"

#include <cstdio>
#include <cstdlib>

#include "host/render/dumps.h"

namespace {

ScriptClocks clocks_of(const HeadlessOptions& options) {
    return ScriptClocks{options.calendar_time, options.clock_step_ms, options.ticks};
}

// An empty path means the dump was not asked for, which counts as success. The error goes to
// stderr here, so callers need only the result.
bool write_dump(bool (*dump)(const std::string&, std::string&), const std::string& path) {
    if (path.empty()) return true;
    std::string error;
    if (dump(path, error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

}  // namespace

HeadlessHost::HeadlessHost(const HeadlessOptions& options, std::vector<ScriptItem> script)
    : options_(options), player_(std::move(script), clocks_of(options)) {}

bool HeadlessHost::write_final_dumps() {
    // Joined with &= and not &&, so that one failed dump does not keep the later ones from being
    // written.
    bool written = write_dump(dump_text, options_.dump_text_path);
    written &= write_dump(dump_png, options_.dump_png_path);
    written &= write_dump(dump_screen, options_.dump_screen_path);
    written &= write_dump(dump_text_memory, options_.dump_text_memory_path);
    return written;
}

// The dumps show the screen where the script gave out. Their result is ignored because the exit
// status tells of a failure anyway.
void HeadlessHost::stop() {
    // A failed dump item has said why; nothing else is written then.
    if (player_.shortfall() != Shortfall::DumpFailed) write_final_dumps();
    // Flushed first, so that the program's own output comes before the message when both go to one
    // place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", player_.message().c_str());
    // std::exit does not return, which the callers rely on: none of them handles an unanswered
    // request after calling stop().
    std::exit(player_.shortfall() == Shortfall::UsedUp ? STATUS_SCRIPT_ENDED : STATUS_HOST_ERROR);
}

void HeadlessHost::pace_key_test() {
    if (!player_.pace_key_test()) stop();
}

void HeadlessHost::feed_keyboard(bool wait) {
    if (!player_.feed_keyboard(wait)) stop();
}

void HeadlessHost::feed_mouse() {
    if (!player_.feed_mouse()) stop();
}

bool HeadlessHost::read_line(std::string& line) {
    bool got = false;
    // Two results are kept apart: the return value says whether the script could answer at all,
    // `got` is the answer passed on to the program.
    if (!player_.read_line(line, got)) stop();
    return got;
}

uint32_t HeadlessHost::clock_ms() { return player_.clock_ms(); }
uint32_t HeadlessHost::bios_ticks() { return player_.bios_ticks(); }
int64_t HeadlessHost::calendar_time() { return player_.calendar_time(); }
