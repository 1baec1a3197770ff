// SPDX-License-Identifier: MIT
// Saving and restoring through the picker, as a user does it, against
// library files written and read straight from their format.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/e2e/headless_run.h"
#include "tests/support/golden.h"
#include "tests/support/library_bytes.h"

namespace {

const std::vector<std::string> FIXED_TIME = {"--time", "1000"};

std::vector<uint8_t> live_cells_of(const std::string& picture) {
    std::vector<uint8_t> cells(64000, 0);
    for (size_t i = 0; i < 64000 && i < picture.size(); ++i) cells[i] = picture[i] != 0 ? 0x80 : 0;
    return cells;
}

// Three small images, in file order not sorted by name.
std::vector<HandImage> three_images() {
    return {{"glider", stream_of_field(field_with({{11, 10}, {12, 11}, {10, 12}, {11, 12}, {12, 12}}))},
            {"Blinker", stream_of_field(field_with({{160, 100}, {161, 100}, {162, 100}}))},
            {"block", stream_of_field(field_with({{0, 0}, {1, 0}, {0, 1}, {1, 1}}))}};
}

TEST(LibraryE2e, SavingANewImageStoresTheFieldAsItsStream) {
    HeadlessRun run = new_run_directory();
    run_headless_in(run, "key P\nkey x\ndump screen field.bin\nkey S\nkey F2\nline soup of 150\nkey Esc\n",
                    FIXED_TIME, {"/R", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes stream = stream_of_field(live_cells_of(run.file("field.bin")));
    EXPECT_EQ(read_bytes(run.path("OSTRL.DAT")), stream);
    EXPECT_EQ(read_bytes(run.path("OSTRL.NDX")), index_bytes({{"soup of 150", stream}}));
}

TEST(LibraryE2e, StartUpShowsTheFirstImageByName) {
    HeadlessRun run = new_run_directory();
    write_library(run.directory, three_images());
    run_headless_in(run, "key Esc\n", {"--dump-screen", "start.bin"}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    // "Blinker" sorts first: capitals come before small letters. It shows in
    // colour 128, and one pass runs before the key: the blinker has turned,
    // its new cells in the first generation's colour, 16.
    const std::string picture = run.file("start.bin");
    std::vector<uint8_t> expected(64000, 0);
    expected[99 * 320 + 161] = 16;
    expected[100 * 320 + 161] = 128;
    expected[101 * 320 + 161] = 16;
    EXPECT_TRUE(std::vector<uint8_t>(picture.begin(), picture.end()) == expected);
}

TEST(LibraryE2e, RestoreShowsTheChosenImageInColour128) {
    HeadlessRun run = new_run_directory();
    write_library(run.directory, three_images());
    // Blinker, block, glider: Right twice from the first is the glider.
    run_headless_in(run, "key P\nkey R\nkey Right\nkey Right\nkey Return\nkey x\ndump screen glider.bin\nkey Esc\n", {},
                    {});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string picture = run.file("glider.bin");
    std::vector<uint8_t> expected(64000, 0);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{11, 10}, {12, 11}, {10, 12}, {11, 12}, {12, 12}})
        expected[y * 320 + x] = 128;
    EXPECT_TRUE(std::vector<uint8_t>(picture.begin(), picture.end()) == expected);
}

TEST(LibraryE2e, ChoosingAnImageInTheSavePickerReplacesIt) {
    HeadlessRun run = new_run_directory();
    const auto images = three_images();
    write_library(run.directory, images);
    // Start-up shows Blinker, which has turned once when P stops it; save
    // that over "block", the second by name.
    run_headless_in(run, "key P\nkey S\nkey Right\nkey Return\nkey Esc\n", {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    // As a delete and then an append: the index rewritten in name order
    // without block, then block's record behind, its stream at the end.
    const HandImage new_block{"block", stream_of_field(field_with({{161, 99}, {161, 100}, {161, 101}}))};
    EXPECT_EQ(read_bytes(run.path("OSTRL.DAT")), data_bytes({images[0], images[1], new_block}));
    const Bytes index = read_bytes(run.path("OSTRL.NDX"));
    Bytes expected{3, 0};
    const auto record = [&](const std::string& name, uint32_t offset, size_t length) {
        for (size_t i = 0; i < 13; ++i) expected.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
        expected.push_back(0);
        for (int b = 0; b < 4; ++b) expected.push_back(static_cast<uint8_t>(offset >> (8 * b)));
        expected.push_back(static_cast<uint8_t>(length));
        expected.push_back(static_cast<uint8_t>(length >> 8));
    };
    const uint32_t glider = static_cast<uint32_t>(images[0].stream.size());
    record("Blinker", glider, images[1].stream.size());
    record("glider", 0, images[0].stream.size());
    record("block", glider + static_cast<uint32_t>(images[1].stream.size()), new_block.stream.size());
    ASSERT_EQ(index.size(), expected.size());
    // The unused byte of each record is not significant.
    for (size_t i = 0; i < index.size(); ++i)
        if (i < 2 || (i - 2) % 20 != 13) {
            EXPECT_EQ(index[i], expected[i]) << "byte " << i;
        }
}

TEST(LibraryE2e, DeleteAndRenameFromTheRestorePicker) {
    HeadlessRun run = new_run_directory();
    const auto images = three_images();
    write_library(run.directory, images);
    // Delete "block" (second by name), then rename the new second, "glider".
    run_headless_in(run, "key R\nkey Right\nkey D\nkey R\nkey Right\nkey r\nline Glider Gun!!!\nkey Esc\n", {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_bytes(run.path("OSTRL.DAT")), data_bytes({images[0], images[1]}));
    // The delete wrote the table's order (Blinker, glider); the rename kept
    // 11 characters and changed only glider's record.
    const Bytes index = read_bytes(run.path("OSTRL.NDX"));
    ASSERT_EQ(index.size(), 42u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&index[2])), "Blinker");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&index[22])), "Glider Gun!");
    EXPECT_EQ(index[22 + 14], 0);  // glider's stream still at offset 0
}


// Images in the library, and Down presses before the screen is taken.
class PickerScreens : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PickerScreens, LookAsReviewed) {
    const auto [count, downs] = GetParam();
    std::vector<HandImage> images;
    for (int i = 0; i < count; ++i)
        images.push_back({"image " + std::to_string(100 + i), stream_of_field(field_with({{i, i}}))});
    images[3].name = "thirteen char";
    HeadlessRun run = new_run_directory();
    write_library(run.directory, images);
    std::string script = "key R\nkey Right\n";
    for (int i = 0; i < downs; ++i) script += "key Down\n";
    run_headless_in(run, script + "dump text picker.txt\nkey Esc\nkey Esc\n", {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    expect_golden_text(run.file("picker.txt"), "picker-" + std::to_string(count) + ".txt");
}

// 120 names do not fit above the label rows: the rows scroll.
INSTANTIATE_TEST_SUITE_P(Counts, PickerScreens,
                         ::testing::Values(std::pair{10, 1}, std::pair{12, 1}, std::pair{120, 20}));

}  // namespace

namespace {

std::string screen_line(const HeadlessRun& run, const std::string& dump, int row) {
    const std::string text = run.file(dump);
    size_t at = 0;
    for (int i = 0; i < row && at != std::string::npos; ++i) at = text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) - at);
}

// The lines of a box from row 15 down to its bottom edge, joined by blanks:
// a long text goes on in the rows below.
std::string box_lines(const HeadlessRun& run, const std::string& dump) {
    std::string joined;
    for (int row = 15; row < 24; ++row) {
        const std::string line = screen_line(run, dump, row);
        const size_t left = line.find("\u2502");
        const size_t right = line.rfind("\u2502");
        if (left == std::string::npos || right == left) break;
        std::string inside = line.substr(left + 3, right - left - 3);
        inside.erase(0, inside.find_first_not_of(' '));
        inside.erase(inside.find_last_not_of(' ') + 1);
        joined += (joined.empty() ? "" : " ") + inside;
    }
    return joined;
}

TEST(LibraryPrompts, ANameIsCutTo13AndTheEndOfInputGivesAnEmptyName) {
    HeadlessRun run = new_run_directory();
    run_headless_in(run,
                    "key P\nkey S\nkey F2\nline a name of twenty chars\n"
                    "key S\nkey F2\neof\nkey Esc\n",
                    {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes index = read_bytes(run.path("OSTRL.NDX"));
    ASSERT_EQ(index.size(), 42u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&index[2]), 13), "a name of twe");
    EXPECT_EQ(index[22], 0);  // the second image has an empty name
}

// A script's line is the text a person types: UTF-8, stored in the
// program's characters as the window, the page and the tool store it, one
// byte a character, so that 12 characters fit the 13 bytes whole.
TEST(LibraryPrompts, ATypedNameIsStoredInTheProgramsCharacters) {
    HeadlessRun run = new_run_directory();
    run_headless_in(run, "key P\nkey S\nkey F2\nline Gleiter-\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\nkey Esc\n", {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes index = read_bytes(run.path("OSTRL.NDX"));
    ASSERT_EQ(index.size(), 22u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&index[2]), 13), std::string("Gleiter-\x84\x94\x81\xE1\0", 13));
    const HeadlessRun listed = run_in_directory(run.directory, {}, TOOL_EXECUTABLE, {"--dir", run.directory, "list"});
    EXPECT_NE(listed.out.find("Gleiter-\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F "), std::string::npos) << listed.out << listed.err;
}

TEST(LibraryPrompts, TheEndOfInputInARenameKeepsTheName) {
    HeadlessRun run = new_run_directory();
    write_library(run.directory, three_images());
    const Bytes before = read_bytes(run.path("OSTRL.NDX"));
    run_headless_in(run, "key R\nkey r\neof\nkey Esc\n", {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_bytes(run.path("OSTRL.NDX")), before);
}

TEST(LibraryFailures, AFullLibraryRefusesANewImage) {
    std::vector<HandImage> images;
    for (int i = 0; i < 255; ++i) images.push_back({"n" + std::to_string(i), stream_of_field(field_with({}))});
    HeadlessRun run = new_run_directory();
    write_library(run.directory, images);
    run_headless_in(run, "key S\nkey F2\ndump text refused.txt\nkey x\nkey Esc\n", {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(screen_line(run, "refused.txt", 16).find("Could not save: the library is full (255 images)"),
              std::string::npos)
        << run.file("refused.txt");
    EXPECT_EQ(read_bytes(run.path("OSTRL.NDX")), index_bytes(images));
    EXPECT_EQ(read_bytes(run.path("OSTRL.DAT")), data_bytes(images));
}

TEST(LibraryFailures, AMissingDataFileIsReportedAtStartAndOnRestore) {
    HeadlessRun run = new_run_directory();
    write_library(run.directory, three_images());
    std::remove(run.path("OSTRL.DAT").c_str());
    run_headless_in(run, "dump text start.txt\nkey x\nkey R\nkey Esc\nkey Esc\n", {"--dump-screen", "end.bin"}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    // Every image lies beyond the end of the missing data file.
    EXPECT_NE(screen_line(run, "start.txt", 15).find("Library damaged: OSTRL.NDX:"), std::string::npos)
        << run.file("start.txt");
    EXPECT_NE(screen_line(run, "start.txt", 16).find("It is only read until ostrl115-lib repair mends it"),
              std::string::npos)
        << run.file("start.txt");
    const std::string end = run.file("end.bin");
    EXPECT_EQ(end.find_first_not_of('\0'), std::string::npos);  // nothing stale was loaded
}

TEST(LibraryFailures, AnIndexHoldingMoreThanItCountsIsReportedAndNeverWritten) {
    HeadlessRun run = new_run_directory();
    write_library(run.directory, three_images());
    Bytes index = read_bytes(run.path("OSTRL.NDX"));
    index[0] = 0;  // the three records stay behind a count of none
    write_bytes(run.path("OSTRL.NDX"), index);
    const Bytes data = read_bytes(run.path("OSTRL.DAT"));
    run_headless_in(run, "dump text start.txt\nkey x\nkey S\nkey F2\nline new\ndump text save.txt\nkey x\nkey Esc\n",
                    {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(screen_line(run, "start.txt", 15).find("Library damaged: OSTRL.NDX: holds 60 bytes behind the 0 images"),
              std::string::npos)
        << run.file("start.txt");
    EXPECT_NE(screen_line(run, "save.txt", 15).find("Could not save: OSTRL.NDX: holds 60 bytes"), std::string::npos)
        << run.file("save.txt");
    EXPECT_NE(box_lines(run, "save.txt").find("ostrl115-lib repair"), std::string::npos) << run.file("save.txt");
    EXPECT_EQ(read_bytes(run.path("OSTRL.NDX")), index);
    EXPECT_EQ(read_bytes(run.path("OSTRL.DAT")), data);
}

}  // namespace

namespace {

// A damaged record stays as it is through a change to another image: the
// change is refused, in one box that names the damage and the repair.
TEST(LibraryFailures, EveryChangeToADamagedLibraryIsRefusedAndDropsNothing) {
    struct Case {
        const char* what;
        bool odd_record;  // else the data file cut inside its last stream
        const char* keys;
        const char* said;
    };
    // The table holds block and glider: Blinker is the damaged record.
    const Case cases[] = {
        {"rename another image", true, "key R\nkey r\nline cube\n", "Could not rename: OSTRL.NDX: 1 of 3 images is damaged"},
        {"delete another image", true, "key R\nkey Right\nkey D\n", "Could not delete: OSTRL.NDX: 1 of 3 images is damaged"},
        {"save a new image", false, "key S\nkey F2\nline new\n", "Could not save: OSTRL.NDX: 1 of 3 images is damaged"},
        {"save over another image", true, "key S\nkey Return\n", "Could not save: OSTRL.NDX: 1 of 3 images is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRun run = new_run_directory();
        std::vector<HandImage> images = three_images();
        if (c.odd_record) images[1].stream.push_back(0);  // its first bytes still a whole stream
        write_library(run.directory, images);
        if (!c.odd_record) {
            Bytes data = read_bytes(run.path("OSTRL.DAT"));
            data.resize(data.size() - 1);
            write_bytes(run.path("OSTRL.DAT"), data);
        }
        const Bytes index = read_bytes(run.path("OSTRL.NDX"));
        const Bytes data = read_bytes(run.path("OSTRL.DAT"));
        run_headless_in(run, std::string("key x\n") + c.keys + "dump text box.txt\nkey x\nkey Esc\n", {}, {});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(screen_line(run, "box.txt", 15).find(c.said), std::string::npos) << run.file("box.txt");
        EXPECT_NE(box_lines(run, "box.txt").find("It is only read until ostrl115-lib repair mends it"),
                  std::string::npos)
            << run.file("box.txt");
        EXPECT_EQ(read_bytes(run.path("OSTRL.NDX")), index);
        EXPECT_EQ(read_bytes(run.path("OSTRL.DAT")), data);
    }
}

}  // namespace
