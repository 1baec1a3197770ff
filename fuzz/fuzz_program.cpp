// SPDX-License-Identifier: MIT
// The whole program on the headless host's script player, from start-up to
// its last key, on a fresh library of five images for every input.
//
// Input: the first byte chooses the parameters (none, /I, /F or /R, with a
// delay of 1 to 32 generations so that idle actions come soon); every later
// byte starts one script item:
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
// keys after its script, or the library's check finds it damaged after it.
#include <fcntl.h>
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

void remove_library() {
    for (const char* name : LIBRARY_FILES) unlink((library.directory + "/" + name).c_str());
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

void fresh_library() {
    if (library.directory.empty()) make_library();
    for (const char* name : LIBRARY_FILES) unlink((library.directory + "/" + name).c_str());
    write_file(library.directory + "/OSTRL.DAT", library.data);
    write_file(library.directory + "/OSTRL.NDX", library.index);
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
    fresh_library();
    Bytes bytes(data, size);
    std::vector<std::string> arguments = arguments_of(bytes.next());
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

    const LibraryCheck check = check_library_files(library.directory);
    if (!check.findings.empty()) {
        std::fprintf(stderr, "library damaged: %s\n", check.findings.front().c_str());
        fuzz::broken("the library is damaged after the run", __FILE__, __LINE__);
    }
    return 0;
}
