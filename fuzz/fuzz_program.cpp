// SPDX-License-Identifier: MIT
// The whole program on the headless host's script player, from start-up to
// its last key, on a fresh library of five images for every input.
//
// Input: the first byte chooses the parameters (none, /I, /F or /R, with a
// delay of 1 to 32 generations so that idle actions come soon); when its
// high bit is set, the next byte chooses what the library is at the start
// (library_states below: damaged in each way, held by another process, one
// that cannot be read, a change cut short). Every later byte starts one
// script item:
//   00-7F  the key of that character         80-9F  a named key (the table)
//   A0-AF  wait 1-16 (key tests that find nothing)
//   B0-BF  wait 1-64, the count in the next byte
//   C0-CF  mouse motion, dx and dy the next two bytes (signed)
//   D0-DF  a typed line of 0-15 bytes, the bytes that follow
//   E0-E7  the end of input where a line is read
//   E8-EE  the next clock reading, this far from the last: the next two
//          bytes, signed (steps back, and equal readings, included)
//   EF     the next clock reading, the next four bytes as they are
//   F0-FF  a keystroke, the next two bytes (scan code, character)
// When the script runs out or holds an item the program never takes, the
// run is left as a user would leave it: Esc and Return in turn, the end of
// input at every line.
//
// Findings, beyond the sanitizers': the program asks for no input for a
// whole budget of host calls (a hang), it is not left within a budget of
// keys after its script, or after it the library's check finds a sound
// library (or one whose change was cut short) damaged, or the files of a
// damaged, held or unreadable one changed at all: every change of those
// must have been refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/program_main.h"
#include "engine/cells.h"
#include "fuzz/fuzz_support.h"
#include "host/machine/machine.h"
#include "host/start/key_names.h"
#include "host/start/script.h"
#include "host/start/script_player.h"
#include "library/file_io.h"
#include "library/image_buffers.h"
#include "library/library_files.h"
#include "library/library_lock.h"
#include "library/packing.h"
#include "play/benchmark.h"
#include "play/edit_mode.h"
#include "play/idle.h"
#include "screens/input.h"
#include "screens/pc.h"
#include "screens/text_draw.h"
#include "screens/text_screen.h"
#include "screens/zoom.h"
#include "state/run_state.h"
#include "state/settings.h"
#include "tools/library_check.h"

namespace {

// Host calls in a row without a request for input: far more than any pass
// of the program makes (a generation, a picker drawn, a library read).
constexpr uint64_t CALLS_WITHOUT_INPUT = 200000;
// Keys it takes to leave the program from wherever the script left it:
// a few for each screen that can be open at once.
constexpr int LEAVING_KEYS = 200;
constexpr uint16_t LEAVING_KEYSTROKES[] = {0x011B, 0x1C0D};  // Esc, Return
// Key tests in a row that find nothing before the next item counts as one
// the program never takes here: more than the longest wait (64) gives, far
// fewer than the player's own limit, as every empty test runs a generation.
constexpr int EMPTY_KEY_TESTS = 80;

const char* const LIBRARY_FILES[] = {"OSTRL.DAT", "OSTRL.NDX", "apso.dat", "apso.ndx"};

struct Library {
    std::string directory;
    std::string data;
    std::string index;
};
Library library;

void clear_library_files() {
    for (const char* name : LIBRARY_FILES) {
        const std::string path = library.directory + "/" + name;
        if (unlink(path.c_str()) != 0) rmdir(path.c_str());
    }
}

void remove_library() {
    clear_library_files();
    rmdir(library.directory.c_str());
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) fuzz::broken("cannot write the fresh library", __FILE__, __LINE__);
}

// Five images, names sorting in every way the picker meets (upper case
// first, one name a prefix of another, an empty one), saved once through
// the library's own code; each input starts from a copy of these files.
void make_library() {
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/ostrl-fuzz-program-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            library.directory = pattern;
            break;
        }
    }
    if (library.directory.empty()) fuzz::broken("no temporary directory", __FILE__, __LINE__);
    std::atexit(remove_library);

    fuzz::ProgramBuffers& buffers = fuzz::program_buffers();
    struct Image {
        const char* name;
        std::vector<std::pair<int, int>> cells;
    };
    const Image images[] = {
        {"Glider", {{11, 10}, {12, 11}, {10, 12}, {11, 12}, {12, 12}}},
        {"blinker", {{160, 100}, {161, 100}, {162, 100}}},
        {"blinkers", {{0, 0}, {1, 0}, {2, 0}, {317, 199}, {318, 199}, {319, 199}}},
        {"R-pentomino", {{161, 99}, {162, 99}, {160, 100}, {161, 100}, {161, 101}}},
        {"", {}},
    };
    locate_library_in(library.directory.c_str());
    load_index();
    for (const Image& image : images) {
        buffers.clear();
        uint8_t* const cells = field_cells();
        for (auto [x, y] : image.cells) cells[y * SCREEN_WIDTH + x] = CELL_ALIVE;
        squish_cells();
        if (!append_image(image.name, encode_runs())) fuzz::broken("cannot make the library", __FILE__, __LINE__);
    }
    library.data = read_file(library.directory + "/OSTRL.DAT");
    library.index = read_file(library.directory + "/OSTRL.NDX");
}

// What the library is when the program starts.
enum class LibraryState {
    SOUND,
    SHARED_STREAM,     // a sixth record on blinker's stream
    BYTES_BEHIND,      // bytes of no image behind the last stream
    RUN_OF_255,        // a record whose stream has a pair of count 255
    PAST_PLANE,        // a record whose stream decodes past the plane
    ODD_LENGTH,        // a record one byte longer than its stream
    BEYOND_DATA,       // a record past the end of the data file
    COUNT_TOO_SMALL,   // a record behind the count
    STRAY_INDEX,       // an apso.ndx of no images beside the library
    INDEX_TO_NOTHING,  // OSTRL.NDX a link to a file that is not there
    INDEX_DIRECTORY,   // OSTRL.NDX a directory: cannot be read
    HELD,              // another process holds the library's lock
    CUT_BEFORE,        // a change cut short before its renames: undone
    CUT_BETWEEN,       // a change cut short between its renames: finished
    COUNT,
};

bool is_damaged_or_out_of_reach(LibraryState state) {
    return state != LibraryState::SOUND && state != LibraryState::CUT_BEFORE && state != LibraryState::CUT_BETWEEN;
}

std::string le32(uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

// The index with one more record, its count raised by one (or not).
std::string with_record(const std::string& index, const char* name, uint32_t offset, uint16_t length,
                        bool counted = true) {
    std::string record(name, std::strlen(name));
    record.resize(14, '\0');
    record += le32(offset);
    record += std::string{static_cast<char>(length), static_cast<char>(length >> 8)};
    std::string out = index + record;
    if (counted) out[0] = static_cast<char>(out[0] + 1);
    return out;
}

// The first record's offset and length (blinker's, in file order Glider's).
uint32_t offset_of(const std::string& index, int record) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(index[2 + 20 * record + 14 + i])) << (8 * i);
    return value;
}
uint16_t length_of(const std::string& index, int record) {
    return static_cast<uint16_t>(static_cast<uint8_t>(index[2 + 20 * record + 18]) |
                                 static_cast<uint8_t>(index[2 + 20 * record + 19]) << 8);
}

int held_lock = -1;

void fresh_library(LibraryState state) {
    if (library.directory.empty()) make_library();
    clear_library_files();
    const std::string dir = library.directory + "/";
    std::string data = library.data;
    std::string index = library.index;
    const auto data_size = static_cast<uint32_t>(data.size());
    switch (state) {
        case LibraryState::SHARED_STREAM: index = with_record(index, "Dup", offset_of(index, 1), length_of(index, 1)); break;
        case LibraryState::BYTES_BEHIND: data += std::string(7, '\x11'); break;
        case LibraryState::RUN_OF_255:
            data += std::string("\xff\x00\x01\x3c", 4);
            index = with_record(index, "run", data_size, 4);
            break;
        case LibraryState::PAST_PLANE:
            for (int i = 0; i < 40; ++i) data += std::string("\xfe\x01", 2);
            index = with_record(index, "over", data_size, 80);
            break;
        case LibraryState::ODD_LENGTH:
            data += std::string("\x01\x18\x00", 3);
            index = with_record(index, "odd", data_size, 3);
            break;
        case LibraryState::BEYOND_DATA: index = with_record(index, "far", data_size + 100, 2); break;
        case LibraryState::COUNT_TOO_SMALL:
            data += std::string("\x01\x18", 2);
            index = with_record(index, "behind", data_size, 2, false);
            break;
        default: break;
    }
    write_file(dir + "OSTRL.DAT", data);
    if (state == LibraryState::INDEX_TO_NOTHING) {
        if (symlink((dir + "not-mounted/OSTRL.NDX").c_str(), (dir + "OSTRL.NDX").c_str()) != 0)
            fuzz::broken("cannot link the index", __FILE__, __LINE__);
    } else if (state == LibraryState::INDEX_DIRECTORY) {
        mkdir((dir + "OSTRL.NDX").c_str(), 0755);
    } else {
        write_file(dir + "OSTRL.NDX", index);
    }
    if (state == LibraryState::STRAY_INDEX) write_file(dir + "apso.ndx", std::string(2, '\0'));
    // The files a delete of the first image in the file (Glider) writes.
    const uint16_t gone = length_of(library.index, 0);
    std::string deleted_data = library.data.substr(gone);
    std::string deleted_index = library.index.substr(0, 2) + library.index.substr(22);
    deleted_index[0] = static_cast<char>(deleted_index[0] - 1);
    for (int record = 0; record + 1 < static_cast<int>(library.index[0]); ++record) {
        const uint32_t moved = offset_of(deleted_index, record) - gone;
        deleted_index.replace(2 + 20 * record + 14, 4, le32(moved));
    }
    if (state == LibraryState::CUT_BEFORE) {
        write_file(dir + "apso.dat", deleted_data);
        write_file(dir + "apso.ndx", deleted_index);
    }
    if (state == LibraryState::CUT_BETWEEN) {
        write_file(dir + "OSTRL.DAT", deleted_data);
        write_file(dir + "apso.ndx", deleted_index);
    }
    if (state == LibraryState::HELD) {
        held_lock = directory_lock(library.directory.c_str(), 0);
        if (held_lock < 0) fuzz::broken("cannot hold the lock", __FILE__, __LINE__);
    }
}

// Each library file as it stands: what it holds, or what it is instead.
std::string library_snapshot() {
    std::string all;
    for (const char* name : LIBRARY_FILES) {
        const std::string path = library.directory + "/" + name;
        struct stat status;
        all += name;
        if (lstat(path.c_str(), &status) != 0) all += ": none\n";
        else if (S_ISLNK(status.st_mode)) all += ": link\n";
        else if (S_ISDIR(status.st_mode)) all += ": directory\n";
        else all += ": " + read_file(path) + "\n";
    }
    return all;
}

// The named keys of the script language and the odd codes the program knows.
const char* const NAMED_KEYS[] = {
    "Esc", "Return", "Space", "Backspace", "Tab", "Up", "Down", "Left", "Right", "Home", "End",
    "PgUp", "PgDn", "Insert", "Delete", "F1", "F2", "F3", "F4", "F10", "Alt+G", "Ctrl+G",
    "0x00A8",  // the hidden lines
    "0x0000",  // key code 0, which is no key
};

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

std::vector<ScriptItem> script_of(Bytes& bytes) {
    std::vector<ScriptItem> items;
    uint32_t clock = 0;
    while (!bytes.empty()) {
        const int line = static_cast<int>(items.size()) + 1;
        const uint8_t op = bytes.next();
        ScriptItem item{ItemKind::Key, line, 0, "", "", 0, 0};
        if (op < 0x80) {
            item.keystroke = keystroke_for_character(op);
        } else if (op < 0xA0) {
            keystroke_for_name(NAMED_KEYS[(op - 0x80) % std::size(NAMED_KEYS)], item.keystroke);
        } else if (op < 0xB0) {
            item.kind = ItemKind::Wait;
            item.a = op - 0xA0 + 1;
        } else if (op < 0xC0) {
            item.kind = ItemKind::Wait;
            item.a = bytes.next() % 64 + 1;
        } else if (op < 0xD0) {
            item.kind = ItemKind::Mouse;
            item.a = static_cast<int8_t>(bytes.next());
            item.b = static_cast<int8_t>(bytes.next());
        } else if (op < 0xE0) {
            item.kind = ItemKind::Line;
            for (int i = 0; i < op - 0xD0 && !bytes.empty(); ++i) {
                const char character = static_cast<char>(bytes.next());
                item.text += character == '\n' ? ' ' : character;
            }
        } else if (op < 0xE8) {
            item.kind = ItemKind::Eof;
        } else if (op < 0xEF) {
            const uint16_t step = static_cast<uint16_t>(bytes.next() | bytes.next() << 8);
            clock += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(step)));
            item.kind = ItemKind::Clock;
            item.a = clock;
        } else if (op == 0xEF) {
            clock = 0;
            for (int i = 0; i < 4; ++i) clock |= static_cast<uint32_t>(bytes.next()) << (8 * i);
            item.kind = ItemKind::Clock;
            item.a = clock;
        } else {
            item.keystroke = static_cast<uint16_t>(bytes.next() << 8 | bytes.next());
        }
        items.push_back(item);
    }
    return items;
}

// The headless host's calls, with the leaving above where it would end the run.
class FuzzHost : public Host {
public:
    explicit FuzzHost(std::vector<ScriptItem> script) : player_(std::move(script), ScriptClocks{0, 1, 0}) {}

    void pace_key_test() override {
        counted_call();
        if (!leaving_ && !player_.pace_key_test()) leave();
    }
    void feed_keyboard(bool wait) override {
        input_requested();
        if (!leaving_) {
            const size_t keys = machine.keyboard.size();
            if (player_.feed_keyboard(wait)) {
                empty_key_tests_ = machine.keyboard.size() == keys ? empty_key_tests_ + 1 : 0;
                if (empty_key_tests_ <= EMPTY_KEY_TESTS) return;
            }
        }
        leave();
        if (++leaving_keys_ > LEAVING_KEYS) fuzz::broken("the program is not left after its script", __FILE__, __LINE__);
        machine.keyboard.push_back(LEAVING_KEYSTROKES[leaving_keys_ % std::size(LEAVING_KEYSTROKES)]);
    }
    void feed_mouse() override {
        input_requested();
        if (!leaving_ && !player_.feed_mouse()) leave();
    }
    bool read_line(std::string& line) override {
        input_requested();
        bool got = false;
        if (!leaving_ && player_.read_line(line, got)) return got;
        leave();
        if (++leaving_keys_ > LEAVING_KEYS) fuzz::broken("the program is not left after its script", __FILE__, __LINE__);
        return false;
    }
    uint32_t clock_ms() override {
        counted_call();
        return player_.clock_ms();
    }
    uint32_t bios_ticks() override {
        counted_call();
        return player_.bios_ticks();
    }
    int64_t calendar_time() override {
        counted_call();
        return player_.calendar_time();
    }

private:
    void leave() { leaving_ = true; }
    void input_requested() { calls_without_input_ = 0; }
    void counted_call() {
        if (++calls_without_input_ > CALLS_WITHOUT_INPUT)
            fuzz::broken("the program asks for no input (a hang)", __FILE__, __LINE__);
    }

    ScriptPlayer player_;
    bool leaving_ = false;
    int leaving_keys_ = 0;
    int empty_key_tests_ = 0;
    uint64_t calls_without_input_ = 0;
};

// What start-up leaves to the state of an earlier run of this process.
void reset_program_state() {
    text_attr = TEXT_ATTR_DEFAULT;
    box_attr = BOX_ATTR_DEFAULT;
    zoom_on = false;
    zoom_cells = 40;
    zoom_scale = 3;
    zoom_source = 100 * SCREEN_WIDTH + 160;
    zoom_side = ZOOM_LEFT;
    zoom_concurrent = true;
    mouse_present = 0;
    move_dx = 0;
    move_dy = 0;
    cursor_x = 160;
    cursor_y = 100;
    edit_zoom_shown = 0;
    birth_colour = 16;
    generation_count = 1;
    bench_generations = 0;
    bench_image = 0;
    dull_delay = DEFAULT_DULL_DELAY;
    density = DEFAULT_DENSITY;
    rand_size = DEFAULT_RAND_SIZE;
    next_idle_image = 0;
}

std::vector<std::string> arguments_of(uint8_t choice) {
    const char* const modes[] = {nullptr, "/I", "/F", "/R"};
    const char* mode = modes[choice % 4];
    if (mode == nullptr) return {};
    return {mode, std::to_string(choice / 4 % 32 + 1)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Bytes bytes(data, size);
    const uint8_t choice = bytes.next();
    const auto state = (choice & 0x80) == 0 ? LibraryState::SOUND
                                           : static_cast<LibraryState>(bytes.next() % static_cast<int>(LibraryState::COUNT));
    fresh_library(state);
    const std::string before = library_snapshot();
    // Changes give up on a held lock at once, not after the user's 5 s.
    library_lock_wait_ms = state == LibraryState::HELD ? 0 : 5000;
    std::vector<std::string> arguments = arguments_of(choice);
    FuzzHost host(script_of(bytes));
    machine_reset(&host, DEFAULT_DOS_MEMORY, true);
    reset_program_state();
    library_option = library.directory;

    std::string program = "C:\\OSTREL\\OSTRL115.EXE";
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int status = program_main(static_cast<int>(argv.size() - 1), argv.data());
    FUZZ_CHECK(status == EXIT_NORMAL);
    if (held_lock >= 0) {
        directory_unlock(held_lock);
        held_lock = -1;
    }
    if (is_damaged_or_out_of_reach(state)) {
        if (library_snapshot() != before) fuzz::broken("a library that refuses every change changed", __FILE__, __LINE__);
        return 0;
    }

    const LibraryCheck check = check_library_files(library.directory);
    if (!check.unreadable.empty()) {
        std::fprintf(stderr, "library unreadable: %s\n", check.unreadable.c_str());
        fuzz::broken("the library cannot be read after the run", __FILE__, __LINE__);
    }
    if (!check.findings.empty()) {
        std::fprintf(stderr, "library damaged: %s\n", check.findings.front().c_str());
        fuzz::broken("the library is damaged after the run", __FILE__, __LINE__);
    }
    return 0;
}
