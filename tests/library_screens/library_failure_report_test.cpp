// SPDX-License-Identifier: MIT
// Every file operation of a save, a save over an image, a delete, a rename
// and a restore made to fail in turn, driven through the keys a user
// presses: the failure is shown on the text screen, the command returns to
// the field as usual, the library files are as they were, and the next
// attempt, with nothing failing, works.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/file_io.h"
#include "library/file_faults.h"
#include "library/image_buffers.h"
#include "library/library_files.h"
#include "library_screens/save_restore.h"
#include "screens/pc.h"
#include "tests/support/library_bytes.h"
#include "tests/support/program_fixture.h"
#include "tests/support/watching_host.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t RIGHT = 0x4DE0, RETURN = 0x1C0D, ESC = 0x011B, F2 = 0x3C00, KEY_D = 0x2064, KEY_R = 0x1372,
                   KEY_X = 0x2D78;

struct Command {
    const char* name;
    void (*run)();
    std::vector<uint16_t> keys;  // X dismisses a failure; where none shows it is a key the command ignores or never reads
    std::vector<std::string> lines;
    const char* failure;  // what the box says before the reason
};

// Blinker, block, glider by name; the field holds a blinker of its own.
const Command COMMANDS[] = {
    {"save as a new image", save_command, {F2, KEY_X}, {"new one\n"}, "Could not save: "},
    {"save over an image", save_command, {RIGHT, RETURN, KEY_X}, {}, "Could not save: "},
    {"delete", restore_command, {RIGHT, KEY_D, KEY_X, ESC}, {}, "Could not delete: "},
    {"rename", restore_command, {RIGHT, KEY_R, KEY_X, ESC}, {"renamed\n"}, "Could not rename: "},
    {"restore", restore_command, {RIGHT, RIGHT, RETURN, KEY_X}, {}, "Could not load: "},
};

void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

class LibraryFailureReport : public ProgramFixture, public ::testing::WithParamInterface<Command> {
protected:
    WatchingHost watching;
    std::vector<uint8_t> image_bytes = std::vector<uint8_t>(IMAGE_BUFFER_BYTES, 0);
    std::vector<uint8_t> squish_bytes = std::vector<uint8_t>(SQUISH_B_BYTES, 0);
    std::string dir;
    Bytes data_before, index_before;

    void SetUp() override {
        ProgramFixture::SetUp();
        machine_reset(&watching, DEFAULT_DOS_MEMORY, true);
        set_video_mode(MODE_VGA_256);
        image_buffer = image_bytes.data();
        squish_b = squish_bytes.data();
        char pattern[] = "/tmp/ostrl-report-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        clear_file_fault();
        write_library(dir, {{"glider", stream_of_field(field_with({{11, 10}, {12, 11}, {10, 12}, {11, 12}, {12, 12}}))},
                            {"Blinker", stream_of_field(field_with({{160, 100}, {161, 100}, {162, 100}}))},
                            {"block", stream_of_field(field_with({{0, 0}, {1, 0}, {0, 1}, {1, 1}}))}});
        data_before = read_bytes(dir + "/OSTRL.DAT");
        index_before = read_bytes(dir + "/OSTRL.NDX");
        locate_library((dir + "/ostrl115").c_str());
    }
    void TearDown() override {
        clear_file_fault();
        locate_library(nullptr);
        std::error_code error;
        fs::remove_all(dir, error);
        image_buffer = nullptr;
        squish_b = nullptr;
        ProgramFixture::TearDown();
    }

    bool library_as_before() const {
        return read_bytes(dir + "/OSTRL.DAT") == data_before && read_bytes(dir + "/OSTRL.NDX") == index_before;
    }

    // The library as at the start, loaded, the field a blinker of its own,
    // and the command's keys queued.
    void prepare(const Command& command) {
        clear_file_fault();
        std::fill(cells.begin(), cells.end(), CELL_DEAD);
        std::fill(vga_frame_buffer(), vga_frame_buffer() + FIELD_CELLS, uint8_t{0});
        place({{50, 50}, {51, 50}, {52, 50}});
        write_bytes(dir + "/OSTRL.DAT", data_before);
        write_bytes(dir + "/OSTRL.NDX", index_before);
        ASSERT_TRUE(load_index()) << library_error;
        watching.keystrokes.assign(command.keys.begin(), command.keys.end());
        watching.lines.assign(command.lines.begin(), command.lines.end());
        watching.waited_on.clear();
        library_error[0] = 0;
    }

    bool failure_was_shown(const Command& command) const {
        for (const std::string& screen : watching.waited_on)
            if (screen.find(command.failure) != std::string::npos) return true;
        return false;
    }
};

TEST_P(LibraryFailureReport, EachFailingFileOperationIsShownAndChangesNothing) {
    const Command& command = GetParam();
    prepare(command);
    const std::vector<uint8_t> field_before(cells.begin(), cells.begin() + 64000);
    command.run();
    const std::vector<uint8_t> field_after(cells.begin(), cells.begin() + 64000);
    int shown = 0;
    for (int k = 0;; ++k) {
        SCOPED_TRACE(testing::Message() << "file operation " << k + 1 << " fails");
        ASSERT_LT(k, 200);
        prepare(command);
        file_fault_after = k;
        command.run();
        const bool fired = file_fault_fired;
        clear_file_fault();
        // Back on the field, whatever happened.
        EXPECT_EQ(get_video_mode(), MODE_VGA_256);
        if (!fired) break;
        if (!library_as_before()) {
            // The operation that failed came after the change was complete,
            // or in the picker's fresh read of the index, which keeps the
            // list it had; the change reads the index again itself.
            EXPECT_FALSE(failure_was_shown(command));
            continue;
        }
        if (!failure_was_shown(command) && std::strcmp(command.name, "restore") == 0) {
            // The failure was the picker's, and the restore read the index
            // again: it shows the chosen image.
            EXPECT_EQ(std::vector<uint8_t>(cells.begin(), cells.begin() + 64000), field_after);
            continue;
        }
        ASSERT_TRUE(failure_was_shown(command)) << (watching.waited_on.empty() ? "" : watching.waited_on.back());
        ++shown;
        const std::string reason = std::strerror(EIO);
        bool names_file_and_reason = false;
        for (const std::string& screen : watching.waited_on) {
            const size_t at = screen.find(command.failure);
            if (at == std::string::npos) continue;
            const std::string rest = screen.substr(at + std::strlen(command.failure), 40);
            names_file_and_reason = (rest.rfind("OSTRL.", 0) == 0 || rest.rfind("apso.", 0) == 0) &&
                                    rest.find(": " + reason) != std::string::npos;
        }
        EXPECT_TRUE(names_file_and_reason);
        EXPECT_EQ(std::vector<uint8_t>(cells.begin(), cells.begin() + 64000), field_before);
        EXPECT_FALSE(fs::exists(dir + "/apso.dat"));
        EXPECT_FALSE(fs::exists(dir + "/apso.ndx"));
        // The program goes on: the same command with nothing failing works.
        prepare(command);
        command.run();
        EXPECT_FALSE(failure_was_shown(command));
        if (std::strcmp(command.name, "restore") == 0)
            EXPECT_NE(std::vector<uint8_t>(cells.begin(), cells.begin() + 64000), field_before);
        else
            EXPECT_FALSE(library_as_before());
    }
    EXPECT_GE(shown, 2);
    std::printf("[ report   ] %s: %d failing operations shown\n", command.name, shown);
}

std::string command_name(const ::testing::TestParamInfo<Command>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, LibraryFailureReport, ::testing::ValuesIn(COMMANDS), command_name);

}  // namespace
