// SPDX-License-Identifier: MIT
#include "host/start/session_recorder.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "host/render/printable_text.h"
#include "host/start/key_names.h"
#include "host/start/script.h"

namespace {

// Turns what the running program reads into the lines of a replay script. start() opens the file
// and writes the header; after it the listener calls write an item, raise a counter or only clear
// a flag. The counters hold key tests that found nothing, mouse reads without motion and repeated
// tick counts, which a later item writes out first or drops. Lines go through write(), which
// closes the file at the first failure; file_ is null from then on and further lines are
// discarded.
std::string speed_item(uint32_t passes_per_second) {
    return passes_per_second == 0 ? "speed max" : "speed " + std::to_string(passes_per_second);
}

// Words a script's arguments line gives back as they were.
bool is_plain_word(const std::string& word) {
    // An empty word would vanish among the blanks that join the arguments.
    if (word.empty()) return false;
    // Compared as unsigned: where char is signed, bytes from 0x80 up would be negative and be
    // refused as control characters.
    for (char character : word)
        if (static_cast<unsigned char>(character) <= ' ' || character == '#' || character == 0x7F) return false;
    return true;
}

}  // namespace

SessionRecorder::~SessionRecorder() {
    if (file_ != nullptr) std::fclose(file_);
}

bool SessionRecorder::start(const std::string& path, const std::vector<std::string>& arguments, bool mouse_driver,
                            uint32_t passes_per_second, std::string& error) {
    std::string words;
    // All arguments are checked before the file is opened, since "wb" empties an existing one: a
    // refused argument leaves it as it was.
    for (const std::string& argument : arguments) {
        if (!is_plain_word(argument)) {
            error = "cannot record the program argument '" + argument + "': a recording keeps words without blanks or '#'";
            return false;
        }
        words += " " + argument;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    start_ = std::chrono::steady_clock::now();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char started[32];
    std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", &local);
    write(std::string("# ostrl115 recording, ") + started);
    write("# ostrl115-headless --script FILE replays it exactly, ostrl115 --replay FILE in the window");
    write("arguments" + words);
    if (!mouse_driver) write("no-mouse");
    write(speed_item(passes_per_second));
    return true;
}

void SessionRecorder::write(const std::string& line) {
    if (file_ == nullptr) return;
    const std::string whole = line + "\n";
    // The flush counts as part of the write, because a full disk may show only when the buffer
    // goes out.
    if (std::fwrite(whole.data(), 1, whole.size(), file_) == whole.size() && std::fflush(file_) == 0) return;
    std::fprintf(stderr, "ostrl115: the recording %s stopped: %s\n", printable_text(path_).c_str(),
                 std::strerror(errno));
    std::fclose(file_);
    file_ = nullptr;
}

// Called ahead of an item, so that the count stands before it in the script.
void SessionRecorder::write_polls(bool even_none) {
    if (empty_polls_ > 0 || even_none) write("polls " + std::to_string(empty_polls_));
    empty_polls_ = 0;
}

void SessionRecorder::write_time_stamp() {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    write("at " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

void SessionRecorder::write_key(uint16_t keystroke, bool found_by_test, bool typed) {
    // Three empty tests and then a hit give "polls 3", a hit at the first test "polls 0"; a
    // blocking read with no empty tests before it gets no polls line.
    write_polls(found_by_test);
    write_time_stamp();
    std::string name;
    if (!name_for_keystroke(keystroke, name)) {
        // The keystroke exactly, where no name gives it back.
        char code[8];
        // Six characters and the terminator fit in code: 0x00E0 becomes "0x00E0".
        std::snprintf(code, sizeof code, "0x%04X", keystroke);
        name = code;
    }
    const bool named = name.rfind("0x", 0) != 0;
    // A typed key stays "typed" even without a name, as in "typed 0x00E0".
    write(std::string(typed ? "typed " : named ? "key " : "keystroke ") + name);
    zero_mouse_reads_ = same_ticks_reads_ = 0;
}

void SessionRecorder::speed_changed(uint32_t passes_per_second) {
    // At its place among the polls; the readings around it are not moved.
    write_polls(false);
    write(speed_item(passes_per_second));
}

void SessionRecorder::finish(const std::string& why) {
    if (file_ == nullptr) return;
    write_polls(false);
    // No later item will bring these out, so they are written here.
    for (; zero_mouse_reads_ > 0; --zero_mouse_reads_) write("mouse 0 0");
    write("# " + why);
    std::fclose(file_);
    file_ = nullptr;
}

void SessionRecorder::key_tested(bool found) {
    if (!found) {
        ++empty_polls_;
        zero_mouse_reads_ = same_ticks_reads_ = 0;
        return;
    }
    // Repeated tests may find the same waiting key; only the first writes it, until key_read()
    // clears the flag.
    if (key_given_) return;
    write_key(machine.keyboard.front(), true, false);
    key_given_ = true;
}

void SessionRecorder::key_read(uint16_t keystroke) {
    // A blocking read takes its key from the script at once.
    if (!key_given_) write_key(keystroke, false, false);
    key_given_ = false;
}

void SessionRecorder::mouse_read(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) {
        ++zero_mouse_reads_;
        return;
    }
    // The polls go first: an empty key test clears the motionless reads, so those still counted
    // came after it.
    write_polls(false);
    for (; zero_mouse_reads_ > 0; --zero_mouse_reads_) write("mouse 0 0");
    write("mouse " + std::to_string(dx) + " " + std::to_string(dy));
    same_ticks_reads_ = 0;
}

void SessionRecorder::typed_into_line(uint16_t keystroke) {
    write_key(keystroke, false, true);
    line_typed_ = true;
}

void SessionRecorder::line_read(bool got, const std::string& line) {
    // typed_into_line() has written this line key by key; a line item as well would enter it
    // twice.
    if (line_typed_) {
        line_typed_ = false;
        // Its keys, RETURN last, are written already; only an end of input
        // that came instead of RETURN needs an item.
        if (!got && line != "\x1A") write("eof");
        return;
    }
    write_polls(false);
    write_time_stamp();
    // The console's Ctrl+Z is typed and echoed like any line.
    if (got || line == "\x1A") write(line.empty() ? "line" : "line " + script_text(line));
    else write("eof");
    zero_mouse_reads_ = same_ticks_reads_ = 0;
}

void SessionRecorder::clock_read(uint32_t ms) {
    write_polls(false);
    write("clock " + std::to_string(ms));
    zero_mouse_reads_ = same_ticks_reads_ = 0;
}

void SessionRecorder::ticks_read(uint32_t ticks) {
    // Readings of 100, 100, 100, 101 write "ticks 100" once and count two; the 101 then writes
    // "ticks 100" twice before "ticks 101". An empty key test in between drops the count.
    if (ticks_known_ && ticks == last_ticks_) {
        ++same_ticks_reads_;
        return;
    }
    write_polls(false);
    // Uses last_ticks_, so it must run before the new value is stored; it also leaves the counter
    // at zero.
    for (; same_ticks_reads_ > 0; --same_ticks_reads_) write("ticks " + std::to_string(last_ticks_));
    write("ticks " + std::to_string(ticks));
    ticks_known_ = true;
    last_ticks_ = ticks;
    zero_mouse_reads_ = 0;
}

void SessionRecorder::calendar_read(int64_t seconds) {
    write_polls(false);
    write("time " + std::to_string(seconds));
    zero_mouse_reads_ = same_ticks_reads_ = 0;
}
