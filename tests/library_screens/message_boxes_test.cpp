// SPDX-License-Identifier: MIT
// The boxes this program adds to the original's screens (the library's
// failures, the full library, a library changed or locked by another
// program, its damage) read cell by cell in text memory, over the long
// picker they come up on: each hides what lies behind its whole inside,
// while the original's own prompts keep the gaps beside their text.
#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "library/file_faults.h"
#include "library/file_io.h"
#include "library/library_files.h"
#include "library/library_lock.h"
#include "library_screens/library_start.h"
#include "library_screens/picker.h"
#include "library_screens/save_restore.h"
#include "screens/pc.h"
#include "screens/text_draw.h"
#include "tests/support/library_bytes.h"
#include "tests/support/library_program_fixture.h"

namespace {

using Screen = std::vector<uint8_t>;  // text memory: character, attribute, cell after cell

constexpr uint16_t RIGHT = 0x4DE0, RETURN = 0x1C0D, ESC = 0x011B, F2 = 0x3C00, KEY_D = 0x2064, KEY_R = 0x1372,
                   KEY_X = 0x2D78;

// Keeps text memory and the library's last failure at every key wait and
// line read, and runs a step of the test just before a given key.
class ScreenKeepingHost : public FakeHost {
public:
    struct Wait {
        Screen screen;
        std::string library_error;
        bool for_line;
    };
    std::vector<Wait> waits;
    std::map<int, std::function<void()>> before_key;
    int delivered = 0;

    void feed_keyboard(bool wait) override {
        if (wait) keep(false);
        if (!keystrokes.empty()) {
            const auto step = before_key.find(delivered++);
            if (step != before_key.end()) step->second();
        }
        FakeHost::feed_keyboard(wait);
    }
    bool read_line(std::string& line) override {
        keep(true);
        return FakeHost::read_line(line);
    }

private:
    void keep(bool for_line) {
        waits.push_back({Screen(text_memory(), text_memory() + TEXT_COLUMNS * TEXT_ROWS * 2), library_error, for_line});
    }
};

uint8_t character(const Screen& screen, int column, int row) { return screen[(row * 80 + column) * 2]; }
uint8_t attribute(const Screen& screen, int column, int row) { return screen[(row * 80 + column) * 2 + 1]; }
std::string characters(const Screen& screen, int column, int row, int width) {
    std::string text;
    for (int i = 0; i < width; ++i) text += static_cast<char>(character(screen, column + i, row));
    return text;
}

// Names that fill their 13 columns, so that the picker leaves blanks only
// between its columns.
std::vector<HandImage> images(int count) {
    std::vector<HandImage> list;
    for (int i = 0; i < count; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "picture %05d", i % 100000);
        list.push_back({name, stream_of_field(field_with({{i, 7}}))});
    }
    return list;
}

class LibraryBoxes;

struct BoxCase {
    const char* name;
    int images;
    void (*command)();
    std::vector<uint16_t> keys;
    std::vector<std::string> lines;
    int trouble_at;                       // the key before which the trouble comes; -1: before the command
    void (*trouble)(LibraryBoxes& test);  // what goes wrong
    const char* shown;                    // how the boxed line begins
    bool over_picker;                     // false: over the legend alone (the list comes after it)
    const char* hint = nullptr;           // the second line of a box that has one
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class LibraryBoxes : public LibraryProgramFixture {
public:
    const std::string& library_directory() const { return dir; }
    int held_lock = -1;

protected:
    ScreenKeepingHost keeping;

    Host& keys_host() override { return keeping; }
    void SetUp() override {
        LibraryProgramFixture::SetUp();
        text_attr = TEXT_ATTR_DEFAULT;
        box_attr = BOX_ATTR_DEFAULT;
        library_lock_wait_ms = 50;
        // Damage told by an earlier test in this process is news again.
        library_damage_is_news(true);
    }
    void TearDown() override {
        if (held_lock >= 0) directory_unlock(held_lock);
        library_lock_wait_ms = 5000;
        LibraryProgramFixture::TearDown();
    }

    void run(const BoxCase& c) {
        keeping.waits.clear();
        keeping.before_key.clear();
        keeping.delivered = 0;
        write_library(dir, images(c.images));
        locate_library((dir + "/ostrl115").c_str());
        ASSERT_TRUE(load_index()) << library_error;
        place({{50, 50}, {51, 50}, {52, 50}});
        keeping.keystrokes.assign(c.keys.begin(), c.keys.end());
        keeping.lines.assign(c.lines.begin(), c.lines.end());
        if (c.trouble_at < 0) c.trouble(*this);
        else keeping.before_key[c.trouble_at] = [this, &c] { c.trouble(*this); };
        c.command();
        clear_file_fault();
        EXPECT_TRUE(keeping.keystrokes.empty());
        EXPECT_EQ(get_video_mode(), MODE_VGA_256);
    }

    // The key wait that shows a box with `shown` on row `row`.
    const ScreenKeepingHost::Wait* box_wait(const char* shown, int text_row) const {
        for (const auto& wait : keeping.waits) {
            const std::string row = characters(wait.screen, 0, text_row, 80);
            if (!wait.for_line && row.find(shown) != std::string::npos) return &wait;
        }
        return nullptr;
    }
};

class MessageBoxes : public LibraryBoxes, public ::testing::WithParamInterface<BoxCase> {};

void fail_writes(LibraryBoxes&) {
    file_fault_kinds = FILE_WRITE;
    file_fault_after = 0;
}
void fail_reads(LibraryBoxes&) {
    file_fault_kinds = FILE_READ;
    file_fault_after = 0;
}
void nothing_wrong(LibraryBoxes&) {}
// Another program deletes the second image while the picker shows it.
void second_image_deleted(LibraryBoxes& test) {
    std::vector<HandImage> rest = images(254);
    rest.erase(rest.begin() + 1);
    write_library(test.library_directory(), rest);
}
void lock_held_elsewhere(LibraryBoxes& test) {
    test.held_lock = directory_lock(test.library_directory().c_str(), 0);
    ASSERT_GE(test.held_lock, 0);
}
// The index counts no image but still holds every record.
void index_miscounts(LibraryBoxes& test) {
    const std::string path = test.library_directory() + "/OSTRL.NDX";
    Bytes index = read_bytes(path);
    index[0] = 0;
    write_bytes(path, index);
}

const BoxCase BOX_CASES[] = {
    {"full_library", 255, save_command, {F2, KEY_X}, {}, -1, nothing_wrong,
     "Could not save: the library is full (255 images)", true},
    {"save_fails", 254, save_command, {F2, KEY_X}, {"new one\n"}, 0, fail_writes, "Could not save: ", true},
    {"save_over_fails", 254, save_command, {RIGHT, RETURN, KEY_X}, {}, 1, fail_writes, "Could not save: ", true},
    {"delete_fails", 254, restore_command, {RIGHT, KEY_D, KEY_X}, {}, 1, fail_writes, "Could not delete: ", true},
    {"rename_fails", 254, restore_command, {RIGHT, KEY_R, KEY_X}, {"renamed\n"}, 1, fail_writes,
     "Could not rename: ", true},
    {"load_fails", 254, restore_command, {RIGHT, RETURN, KEY_X}, {}, 1, fail_reads, "Could not load: ", true},
    {"library_changed", 254, restore_command, {RIGHT, RETURN, KEY_X}, {}, 1, second_image_deleted,
     "Could not load: the library changed; look again", true},
    {"library_in_use", 254, save_command, {F2, KEY_X}, {"new one\n"}, 0, lock_held_elsewhere,
     "Could not save: the library is in use by another program; try again", true},
    // Damage refuses every change: its box says the way out on a second line,
    // one row higher.
    {"library_damaged", 254, restore_command, {KEY_X, ESC}, {}, -1, index_miscounts,
     "Library damaged: OSTRL.NDX: ", false, "It is only read until ostrl115-lib repair mends it"},
};

TEST_P(MessageBoxes, HideWhatIsBehindTheirWholeInside) {
    const BoxCase& c = GetParam();
    run(c);
    // A one-line box has its line on row 16, a box of two lines from row 15.
    const int top_row = c.hint ? 14 : 15;
    const ScreenKeepingHost::Wait* wait = box_wait(c.shown, top_row + 1);
    ASSERT_NE(wait, nullptr) << "no box says " << c.shown;
    const Screen& screen = wait->screen;
    // The lines the box holds: what failed, then why, all of it, in rows of
    // at most 74 broken after a blank; then the hint.
    const std::string what = std::string(c.shown).substr(0, std::string(c.shown).find(": "));
    std::vector<std::string> lines;
    for (std::string rest = what + ": " + wait->library_error; !rest.empty();) {
        size_t take = std::min<size_t>(rest.size(), 74);
        if (take < rest.size()) take = rest.rfind(' ', 74);
        lines.push_back(rest.substr(0, take));
        rest.erase(0, std::min(rest.size(), take + (take < rest.size() && rest[take] == ' ' ? 1 : 0)));
    }
    ASSERT_EQ(lines[0].rfind(c.shown, 0), 0u) << lines[0];
    std::string all;
    for (const std::string& line : lines) all += (all.empty() ? "" : " ") + line;
    EXPECT_EQ(all, what + ": " + wait->library_error);
    if (c.hint) lines.push_back(c.hint);
    const int bottom_row = top_row + static_cast<int>(lines.size()) + 1;
    int n = 0;
    for (const std::string& line : lines) n = std::max(n, static_cast<int>(line.size()));
    const int left = (80 - n) / 2 - 1, right = left + n + 3;
    const uint8_t box = BOX_ATTR_DEFAULT, text = TEXT_ATTR_DEFAULT;
    for (int column = left; column <= right; ++column) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        const bool side = column == left || column == right;
        const uint8_t top = column == left ? 218 : column == right ? 191 : 196;
        const uint8_t bottom = column == left ? 192 : column == right ? 217 : 196;
        EXPECT_EQ(character(screen, column, top_row), top);
        EXPECT_EQ(attribute(screen, column, top_row), box);
        EXPECT_EQ(character(screen, column, bottom_row), bottom);
        EXPECT_EQ(attribute(screen, column, bottom_row), box);
        const int at = column - left - 2;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const int row = top_row + 1 + static_cast<int>(i);
            const uint8_t inside =
                side ? 179 : at >= 0 && at < static_cast<int>(line.size()) ? static_cast<uint8_t>(line[at]) : ' ';
            EXPECT_EQ(character(screen, column, row), inside) << "row " << row;
            EXPECT_EQ(attribute(screen, column, row), side ? box : text) << "row " << row;
        }
    }
    if (c.over_picker) {
        // The long list is behind it: its frame's sides, and names beside the box.
        EXPECT_EQ(character(screen, 0, 16), 179);
        EXPECT_EQ(attribute(screen, 0, 16), 1);
        EXPECT_EQ(characters(screen, 2, 14, 8), "picture ");
        return;
    }
    // Once the key is pressed the box is gone: the list that follows shows
    // nothing of it.
    const size_t next = static_cast<size_t>(wait - keeping.waits.data()) + 1;
    ASSERT_LT(next, keeping.waits.size());
    for (int row = 14; row <= bottom_row + 1; ++row)
        EXPECT_EQ(characters(keeping.waits[next].screen, 0, row, 80), std::string(80, ' ')) << "row " << row;
}

std::string case_name(const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxes, ::testing::ValuesIn(BOX_CASES), case_name);

// The original's two name prompts over the same long list keep their look:
// the cell on each side of the text is left as the list had it.
TEST_F(LibraryBoxes, TheOriginalsPromptsKeepTheirGaps) {
    struct Prompt {
        void (*command)();
        std::vector<uint16_t> keys;
        std::string text;
        int row, left_gap, right_gap;
    };
    const Prompt prompts[] = {
        {save_command, {F2}, "Name of new image:              ", 16, 24, 57},
        {restore_command, {RIGHT, KEY_R}, "New name for image:               ", 11, 11, 46},
    };
    for (const Prompt& prompt : prompts) {
        SCOPED_TRACE(prompt.text);
        run({"prompt", 254, prompt.command, prompt.keys, {"fresh\n"}, -1, nothing_wrong, "", true});
        ASSERT_GE(keeping.waits.size(), 2u);
        const Screen& asked = keeping.waits.back().screen;
        const Screen& list = keeping.waits[keeping.waits.size() - 2].screen;
        ASSERT_TRUE(keeping.waits.back().for_line);
        EXPECT_EQ(characters(asked, prompt.left_gap + 1, prompt.row, static_cast<int>(prompt.text.size())),
                  prompt.text);
        for (const int gap : {prompt.left_gap, prompt.right_gap}) {
            EXPECT_EQ(character(asked, gap, prompt.row), character(list, gap, prompt.row)) << "column " << gap;
            EXPECT_EQ(attribute(asked, gap, prompt.row), attribute(list, gap, prompt.row)) << "column " << gap;
        }
        EXPECT_NE(characters(list, prompt.left_gap, prompt.row, 1) + characters(list, prompt.right_gap, prompt.row, 1),
                  "  ")
            << "a name lies behind a gap";
    }
}

}  // namespace

namespace {

// The inside of the rows of a box, joined by blanks.
std::string box_text(const Screen& screen, int first_row, int last_row) {
    std::string joined;
    for (int row = first_row; row <= last_row; ++row) {
        std::string inside = characters(screen, 2, row, 76);
        inside.erase(0, inside.find_first_not_of(static_cast<char>(179)));
        inside.erase(0, inside.find_first_not_of(' '));
        const size_t end = inside.find_last_not_of(std::string(" ") + static_cast<char>(179));
        inside.erase(end == std::string::npos ? 0 : end + 1);
        if (!inside.empty()) joined += (joined.empty() ? "" : " ") + inside;
    }
    return joined;
}

const char* const HELD = "The library cannot be read: the library is in use by another program; try again";

// Another program holds the library all the wait long: the start-up box and
// each picker say so, in full, rather than cutting the text or showing an
// empty list with no word why.
TEST_F(LibraryBoxes, ALibraryHeldByAnotherProgramIsSaidSoInFullAtStartAndInThePicker) {
    write_library(dir, images(3));
    // As at start-up: nothing read yet.
    std::memset(pattern_table, 0, sizeof pattern_table);
    pattern_count = 0;
    library_damaged = false;
    lock_held_elsewhere(*this);
    keeping.keystrokes.assign({KEY_X});
    open_library(nullptr, dir.c_str());
    bool told = false;
    for (const auto& wait : keeping.waits) told = told || box_text(wait.screen, 16, 17) == HELD;
    EXPECT_TRUE(told) << "no start-up box says " << HELD;

    keeping.waits.clear();
    keeping.keystrokes.assign({KEY_X, ESC});
    // Damage an earlier read found is not what stands in the way now: the
    // box names no repair.
    library_damaged = true;
    restore_command();
    ASSERT_GE(keeping.waits.size(), 2u);
    EXPECT_EQ(box_text(keeping.waits[0].screen, 16, 17), HELD);
    // Then the list, with the box gone.
    EXPECT_EQ(characters(keeping.waits[1].screen, 0, 16, 80), std::string(80, ' '));
    EXPECT_EQ(characters(keeping.waits[1].screen, 0, 17, 80), std::string(80, ' '));
}

}  // namespace
