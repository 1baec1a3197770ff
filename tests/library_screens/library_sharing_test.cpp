// SPDX-License-Identifier: MIT
// The library changed by another process while the program has it open: the
// library tool runs in a process of its own (forked, through the tool's own
// code), so that the program's table in this process stays as it was, and
// the program's commands are driven by the keys a user presses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/file_io.h"
#include "library/library_files.h"
#include "library/library_lock.h"
#include "library_screens/save_restore.h"
#include "play/idle.h"
#include "state/settings.h"
#include "tests/support/library_bytes.h"
#include "tests/support/library_files_fixture.h"
#include "tests/support/library_program_fixture.h"
#include "tests/support/watching_host.h"
#include "tools/library_check.h"
#include "tools/library_tool.h"

namespace {

namespace fs = std::filesystem;
using Cells = std::vector<std::pair<int, int>>;
using Library = std::map<std::string, Bytes>;  // every image's stream by name

constexpr uint16_t RIGHT = 0x4DE0, RETURN = 0x1C0D, F2 = 0x3C00, KEY_D = 0x2064, KEY_R = 0x1372, KEY_X = 0x2D78;

const Cells GLIDER = {{11, 10}, {12, 11}, {10, 12}, {11, 12}, {12, 12}};
const Cells BLINKER = {{160, 100}, {161, 100}, {162, 100}};
const Cells BLOCK = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
const Cells FIELD = {{50, 50}, {51, 50}, {52, 50}};  // what the program's field holds

// The library as its two files hold it, read here and not by the program.
Library library_in(const fs::path& dir) {
    Library library;
    const Bytes data = read_bytes((dir / "OSTRL.DAT").string());
    for (const library_test::Record& record : library_test::parse_index(read_bytes((dir / "OSTRL.NDX").string()))) {
        EXPECT_LE(record.offset + record.length, data.size());
        EXPECT_EQ(library.count(record.name), 0u) << record.name;
        library[record.name] =
            Bytes(data.begin() + record.offset, data.begin() + record.offset + record.length);
    }
    return library;
}

// Names and stream sizes, for the failure messages.
std::string described(const Library& library) {
    std::string text;
    for (const auto& [name, stream] : library) text += "\n  \"" + name + "\": " + std::to_string(stream.size()) + " bytes";
    return text;
}

void expect_library(const fs::path& dir, const Library& expected) {
    const Library now = library_in(dir);
    EXPECT_TRUE(now == expected) << "the library holds" << described(now) << "\nbut should hold" << described(expected);
}

// ostrl115-lib with these arguments in a process of its own; its status.
int tool_elsewhere(const fs::path& dir, const std::vector<std::string>& arguments) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::ostringstream out, err;
        _exit(run_library_tool((dir / "ostrl115-lib").string(), arguments, out, err));
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a step of the test just before a given key reaches the program.
class SharingHost : public WatchingHost {
public:
    std::map<int, std::function<void()>> before_key;
    int delivered = 0;

    void feed_keyboard(bool wait) override {
        if (!keystrokes.empty()) {
            const auto step = before_key.find(delivered++);
            if (step != before_key.end()) step->second();
        }
        WatchingHost::feed_keyboard(wait);
    }
};

class LibrarySharing : public LibraryProgramFixture {
protected:
    SharingHost sharing;
    fs::path lib_dir;  // the library's, below the fixture's directory, beside the pattern file
    std::string acorn_file;

    Host& keys_host() override { return sharing; }
    void SetUp() override {
        LibraryProgramFixture::SetUp();
        lib_dir = fs::path(dir) / "lib";
        fs::create_directory(lib_dir);
        acorn_file = (fs::path(dir) / "acorn.rle").string();
        std::ofstream(acorn_file) << "x = 7, y = 3, rule = B3/S23\nbo5b$3bo3b$2o2b3o!\n";
        fresh_library();
    }

    // In file order glider, Blinker, block; the picker lists Blinker, block,
    // glider. The program has read its table, and its field holds FIELD.
    void fresh_library() {
        write_library(lib_dir.string(), {{"glider", stream_of_field(field_with(GLIDER))},
                                         {"Blinker", stream_of_field(field_with(BLINKER))},
                                         {"block", stream_of_field(field_with(BLOCK))}});
        locate_library((lib_dir / "ostrl115").c_str());
        ASSERT_TRUE(load_index()) << library_error;
        std::fill(cells.begin(), cells.end(), CELL_DEAD);
        std::fill(vga_frame_buffer(), vga_frame_buffer() + FIELD_CELLS, uint8_t{0});
        place({{50, 50}, {51, 50}, {52, 50}});
        sharing.waited_on.clear();
        sharing.before_key.clear();
        sharing.delivered = 0;
    }
    void TearDown() override {
        library_lock_wait_ms = 5000;
        LibraryProgramFixture::TearDown();
    }

    void keys(std::initializer_list<uint16_t> keystrokes, std::initializer_list<std::string> lines = {}) {
        sharing.keystrokes.assign(keystrokes);
        sharing.lines.assign(lines);
        sharing.waited_on.clear();
        sharing.delivered = 0;
    }
    std::vector<uint8_t> field() const { return std::vector<uint8_t>(cells.begin(), cells.begin() + 64000); }
    static std::vector<uint8_t> field_of(const Cells& live) { return field_with(live); }

    void expect_sound() const {
        const LibraryCheck check = check_library_files(lib_dir);
        EXPECT_TRUE(check.findings.empty()) << check.findings.front();
        EXPECT_FALSE(fs::exists(lib_dir / "apso.dat"));
        EXPECT_FALSE(fs::exists(lib_dir / "apso.ndx"));
    }
};

// The tool adds, deletes and renames after the program read its table; each
// of the program's commands then keeps all of it.
TEST_F(LibrarySharing, TheProgramsCommandsKeepWhatTheToolChanged) {
    struct Case {
        const char* what;
        void (*command)();
        std::vector<uint16_t> keys;
        std::vector<std::string> lines;
        std::function<void(Library&)> intent;  // what the command means to do to the library
    };
    const Bytes field_stream = stream_of_field(field_of(FIELD));
    const Case cases[] = {
        {"save a new image", save_command, {F2}, {"new one"}, [&](Library& l) { l["new one"] = field_stream; }},
        {"save over the first image", save_command, {RETURN}, {}, [&](Library& l) { l["Blinker"] = field_stream; }},
        {"delete the first image", restore_command, {KEY_D}, {}, [](Library& l) { l.erase("Blinker"); }},
        {"rename the first image", restore_command, {KEY_R}, {"renamed"},
         [](Library& l) {
             l["renamed"] = l["Blinker"];
             l.erase("Blinker");
         }},
        {"restore the tool's image", restore_command, {RIGHT, RETURN}, {}, [](Library&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_library();
        ASSERT_EQ(tool_elsewhere(lib_dir, {"import", acorn_file, "--name", "acorn"}), TOOL_SUCCESS);
        ASSERT_EQ(tool_elsewhere(lib_dir, {"delete", "block"}), TOOL_SUCCESS);
        ASSERT_EQ(tool_elsewhere(lib_dir, {"rename", "glider", "gliderX"}), TOOL_SUCCESS);
        Library expected = library_in(lib_dir);
        ASSERT_EQ(expected.size(), 3u);
        const Bytes acorn = expected["acorn"];
        c.intent(expected);
        sharing.keystrokes.assign(c.keys.begin(), c.keys.end());
        sharing.lines.assign(c.lines.begin(), c.lines.end());
        sharing.waited_on.clear();
        c.command();
        expect_library(lib_dir, expected);
        expect_sound();
        // The picker listed the library as the tool left it: Blinker, acorn, gliderX.
        ASSERT_FALSE(sharing.waited_on.empty());
        const std::string& picker = sharing.waited_on.front();
        EXPECT_NE(picker.find("acorn"), std::string::npos);
        EXPECT_NE(picker.find("gliderX"), std::string::npos);
        EXPECT_EQ(picker.find("block "), std::string::npos);
        if (c.keys.back() == RETURN && c.command == restore_command) {
            EXPECT_EQ(stream_of_field(field()), acorn);
        }
    }
}

// The tool changes the library while the picker shows it: the program acts
// on the image the user chose where it is still there, and otherwise says so
// in one box and changes nothing.
// /F's idle action reads the library again before each image: after another
// process changed it, the field shows the next image of the library as it
// now is, never bytes where an image stood before.
TEST_F(LibrarySharing, TheNextImageIdleActionShowsTheLibraryAsItNowIs) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> tool_runs;
        uint8_t position;   // next_idle_image before
        std::string shown;  // the image the field then holds
        uint8_t next;       // next_idle_image after
    };
    // The program's table: Blinker, block, glider.
    const Case cases[] = {
        {"nothing changed", {}, 1, "block", 2},
        {"the first image deleted", {{"delete", "Blinker"}}, 1, "glider", 0},
        {"an image added before", {{"import", acorn_file, "--name", "acorn"}}, 1, "acorn", 2},
        {"the image due deleted", {{"delete", "glider"}}, 2, "Blinker", 1},
        {"renamed and moved", {{"rename", "Blinker", "zebra"}}, 0, "block", 1},
    };
    idle_mode = IDLE_NEXT_FILE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_library();
        for (const std::vector<std::string>& run : c.tool_runs) ASSERT_EQ(tool_elsewhere(lib_dir, run), TOOL_SUCCESS);
        const Library library = library_in(lib_dir);
        ASSERT_EQ(library.count(c.shown), 1u);
        next_idle_image = c.position;
        idle_action();
        EXPECT_TRUE(stream_of_field(field()) == library.at(c.shown)) << "the field is not " << c.shown;
        EXPECT_EQ(next_idle_image, c.next);
        expect_library(lib_dir, library);
    }
}

TEST_F(LibrarySharing, AChoiceMadeBeforeAnotherProcessChangedTheLibrary) {
    struct Case {
        const char* what;
        void (*command)();
        std::vector<uint16_t> keys;  // the tool runs just before the second key
        std::vector<std::string> lines;
        std::vector<std::string> tool;
        const char* shown;                      // the boxed line, or nullptr
        std::function<void(Library&)> intent;  // the program's part, after the tool's
        Cells field;                           // after the command
    };
    const Bytes field_stream = stream_of_field(field_of(FIELD));
    const Case cases[] = {
        {"delete an image the tool deleted", restore_command, {RIGHT, KEY_D, KEY_X}, {}, {"delete", "block"},
         "Could not delete: the library changed; look again", [](Library&) {}, FIELD},
        {"rename an image the tool renamed", restore_command, {RIGHT, KEY_R, KEY_X}, {"mine"},
         {"rename", "block", "theirs"}, "Could not rename: the library changed; look again", [](Library&) {}, FIELD},
        {"save over an image the tool deleted", save_command, {RIGHT, RETURN, KEY_X}, {}, {"delete", "block"},
         "Could not save: the library changed; look again", [](Library&) {}, FIELD},
        {"restore an image the tool deleted", restore_command, {RIGHT, RETURN, KEY_X}, {}, {"delete", "block"},
         "Could not load: the library changed; look again", [](Library&) {}, FIELD},
        {"delete an image whose stream the tool's delete moved", restore_command, {RIGHT, KEY_D}, {},
         {"delete", "glider"}, nullptr, [](Library& l) { l.erase("block"); }, FIELD},
        {"save over an image after the tool added one before it", save_command, {RIGHT, RIGHT, RETURN}, {},
         {"import", acorn_file, "--name", "acorn"}, nullptr, [&](Library& l) { l["glider"] = field_stream; }, FIELD},
        {"restore an image after the tool renamed another", restore_command, {RIGHT, RIGHT, RETURN}, {},
         {"rename", "Blinker", "zzz"}, nullptr, [](Library&) {}, GLIDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_library();
        Library expected;
        sharing.before_key[1] = [&] {
            ASSERT_EQ(tool_elsewhere(lib_dir, c.tool), TOOL_SUCCESS);
            expected = library_in(lib_dir);
        };
        sharing.keystrokes.assign(c.keys.begin(), c.keys.end());
        sharing.lines.assign(c.lines.begin(), c.lines.end());
        c.command();
        c.intent(expected);
        expect_library(lib_dir, expected);
        expect_sound();
        if (c.shown != nullptr)
            EXPECT_TRUE(sharing.showed(c.shown));
        else
            EXPECT_FALSE(sharing.showed("Could not"));
        EXPECT_TRUE(field() == field_of(c.field));
        EXPECT_TRUE(sharing.keystrokes.empty());
    }
}

// Another process holds the library's lock: a change waits for it, and
// gives up after the wait with a message, changing nothing.
TEST_F(LibrarySharing, AChangeWaitsForTheLockAndGivesUpWithAMessage) {
    const Library before = library_in(lib_dir);
    int to_test[2], to_holder[2];
    ASSERT_EQ(pipe(to_test), 0);
    ASSERT_EQ(pipe(to_holder), 0);
    std::fflush(nullptr);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = directory_lock(lib_dir.c_str(), 0);
        const char held = fd >= 0 ? 'y' : 'n';
        if (write(to_test[1], &held, 1) != 1) _exit(1);
        char done = 0;
        // Holds the lock until the test says it is done.
        if (read(to_holder[0], &done, 1) < 0) _exit(1);
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(to_test[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    library_lock_wait_ms = 50;

    // The picker says first why its list may be old, then the save is refused.
    keys({KEY_X, F2, KEY_X}, {"new one"});
    save_command();
    EXPECT_TRUE(sharing.showed("The library cannot be read: the library is in use by another program; try"));
    EXPECT_TRUE(sharing.showed("Could not save: the library is in use by another program; try again"));
    expect_library(lib_dir, before);
    std::ostringstream out, err;
    EXPECT_EQ(run_library_tool((lib_dir / "ostrl115-lib").string(), {"import", acorn_file}, out, err), TOOL_FAILURE);
    EXPECT_EQ(err.str(), "ostrl115-lib: the library is in use by another program; try again; nothing was changed\n");
    expect_library(lib_dir, before);
    locate_library((lib_dir / "ostrl115").c_str());

    // Once the other process is done, the same change goes through.
    const char done = 'x';
    ASSERT_EQ(write(to_holder[1], &done, 1), 1);
    int status = 0;
    waitpid(holder, &status, 0);
    for (const int fd : {to_test[0], to_test[1], to_holder[0], to_holder[1]}) close(fd);
    keys({F2}, {"new one"});
    save_command();
    EXPECT_FALSE(sharing.showed("Could not"));
    EXPECT_EQ(library_in(lib_dir).size(), 4u);
}

// A full library of 255 images: the first, a middle and the last one can each
// be restored, saved over, deleted and renamed.
TEST_F(LibrarySharing, EveryImageOfAFullLibraryCanBeChosen) {
    std::vector<HandImage> images;
    for (int i = 0; i < PATTERN_CAPACITY; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "n%03d", i);
        images.push_back({name, stream_of_field(field_with({{i, 7}}))});
    }
    const Bytes field_stream = stream_of_field(field_of(FIELD));
    for (const int chosen : {0, 127, 254}) {
        SCOPED_TRACE(testing::Message() << "image " << chosen);
        const std::string name = images[static_cast<size_t>(chosen)].name;
        std::vector<uint16_t> to_it(static_cast<size_t>(chosen), RIGHT);
        auto run = [&](void (*command)(), uint16_t key, std::initializer_list<std::string> lines) {
            write_library(lib_dir.string(), images);
            ASSERT_TRUE(load_index()) << library_error;
            std::fill(cells.begin(), cells.end(), CELL_DEAD);
            place({{50, 50}, {51, 50}, {52, 50}});
            keys({}, lines);
            sharing.keystrokes.assign(to_it.begin(), to_it.end());
            sharing.keystrokes.push_back(key);
            command();
            EXPECT_FALSE(sharing.showed("Could not"));
            EXPECT_TRUE(sharing.keystrokes.empty());
        };
        Library all;
        for (const HandImage& image : images) all[image.name] = image.stream;

        run(restore_command, RETURN, {});
        EXPECT_TRUE(field() == field_of({{chosen, 7}}));
        expect_library(lib_dir, all);

        run(save_command, RETURN, {});
        Library saved_over = all;
        saved_over[name] = field_stream;
        expect_library(lib_dir, saved_over);

        run(restore_command, KEY_D, {});
        Library deleted = all;
        deleted.erase(name);
        expect_library(lib_dir, deleted);

        run(restore_command, KEY_R, {"renamed"});
        Library renamed = deleted;
        renamed["renamed"] = all[name];
        expect_library(lib_dir, renamed);
        expect_sound();
    }
}

}  // namespace
