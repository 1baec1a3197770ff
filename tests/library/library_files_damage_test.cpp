// SPDX-License-Identifier: MIT
// Damaged library files are input like any other: what is sound in them
// loads, the rest is left out and named in one line.
#include <cerrno>
#include <functional>

#include "tests/support/library_files_fixture.h"

namespace library_test {
namespace {

using LibraryFilesDamage = LibraryFilesTest;

// An empty part counts as found, since find returns 0 for it.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every kind of change, on the first image of the table where one is needed.
// The fixture's image_buffer holds the stream saved.
std::vector<std::pair<const char*, std::function<bool()>>> every_change() {
    const auto put_stream = [] {
        const Bytes stream = stream_of(4, 2);
        std::copy(stream.begin(), stream.end(), image_buffer);
        return static_cast<uint16_t>(stream.size());
    };
    return {
        {"save", [put_stream] { return append_image("added", put_stream()); }},
        {"save over", [put_stream] { return pattern_count > 0 && replace_image(0, "over", put_stream()); }},
        {"delete", [] { return pattern_count > 0 && delete_image(0); }},
        {"rename", [] { return pattern_count > 0 && rename_image(0, "renamed"); }},
    };
}

TEST_F(LibraryFilesDamage, WhatIsSoundLoadsAndTheRestIsNamed) {
    const Bytes data = stream_of(200, 1);
    const Bytes three = index_file({{"one", 0, 50}, {"two", 50, 100}, {"three", 150, 50}});
    struct Case {
        const char* what;
        std::optional<Bytes> data;
        Bytes index;
        std::vector<std::string> loaded;
        std::vector<std::string> said;  // parts of library_error; none: loads without complaint
    };
    const Case cases[] = {
        {"sound", data, three, {"one", "three", "two"}, {}},
        {"a data file longer than its streams", stream_of(260, 1), three, {"one", "three", "two"},
         {"OSTRL.NDX: ", "60 bytes behind the last stream"}},
        {"index cut inside its third record", data, Bytes(three.begin(), three.end() - 9), {"one", "two"},
         {"OSTRL.NDX: ", "2 of its 3"}},
        {"index of its count alone", data, index_file({}, 3), {}, {"OSTRL.NDX: ", "0 of its 3"}},
        {"index of one byte", data, Bytes{3}, {}, {"OSTRL.NDX: "}},
        {"a stream beyond the end of the data", data,
         index_file({{"one", 0, 50}, {"past", 190, 12}, {"far", 4000000, 2}}), {"one"},
         {"OSTRL.NDX: ", "2 of 3 images are damaged"}},
        {"a stream longer than image_buffer", Bytes(16004 + 16002, 1),
         index_file({{"long", 0, 16004}, {"ok", 16004, 16002}}), {"ok"},
         {"OSTRL.NDX: ", "1 of 2 images is damaged"}},
        {"a stream of odd length", data, index_file({{"odd", 0, 51}, {"even", 51, 52}}), {"even"},
         {"OSTRL.NDX: ", "1 of 2 images is damaged"}},
        {"no data file", std::nullopt, index_file({{"one", 0, 50}, {"empty", 0, 0}, {"two", 50, 100}}),
         {"empty"}, {"OSTRL.NDX: ", "2 of 3 images", "OSTRL.DAT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_files({c.data, c.index});
        std::memset(pattern_table, 0, sizeof pattern_table);
        const bool loaded = load_index();
        EXPECT_EQ(loaded, c.said.empty());
        EXPECT_EQ(table_names(), c.loaded);
        const std::string error = library_error;
        if (!c.said.empty()) {
            EXPECT_EQ(error.rfind(c.said[0], 0), 0u) << error;
        }
        for (const std::string& part : c.said) EXPECT_TRUE(contains(error, part)) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        for (int i = 0; i < pattern_count; ++i) {
            ASSERT_TRUE(read_image(pattern_table[i])) << library_error;
            if (pattern_table[i].length == 0) continue;
            EXPECT_TRUE(std::equal(image_buffer, image_buffer + pattern_table[i].length,
                                   c.data->begin() + pattern_table[i].offset));
        }
        EXPECT_EQ(library_damaged, !c.said.empty());
        if (c.said.empty()) {
            ASSERT_TRUE(save("added", stream_of(4, 2))) << library_error;
            expect_table_describes_files();
            continue;
        }
        // A change would drop what was left out: every one is refused with
        // the damage as its reason, and the files stay as they were.
        const Files before = files();
        for (const auto& [name, change] : every_change()) {
            SCOPED_TRACE(name);
            if (pattern_count == 0 && std::string(name) != "save") continue;
            EXPECT_FALSE(change());
            EXPECT_TRUE(contains(library_error, c.said[0])) << library_error;
            EXPECT_EQ(files(), before);
            EXPECT_TRUE(strays().empty());
        }
    }
}

// The 300 records are sound and their streams fill the 600 bytes of data, so the count alone is
// what the load complains about.
TEST_F(LibraryFilesDamage, ACountAbove255LoadsTheFirst255) {
    std::vector<Record> records;
    for (int i = 0; i < 300; ++i) {
        char name[8];
        // Three digits with leading zeros make name order equal file order, so slot 254 must hold
        // the 255th record.
        std::snprintf(name, sizeof name, "p%03d", i);
        records.push_back({name, static_cast<uint32_t>(2 * i), 2});
    }
    put_files({Bytes(600, 1), index_file(records)});
    EXPECT_FALSE(load_index());
    EXPECT_TRUE(contains(library_error, "OSTRL.NDX: ")) << library_error;
    EXPECT_TRUE(contains(library_error, "300")) << library_error;
    // An assertion that stops the test, because slot 254 is read below.
    ASSERT_EQ(pattern_count, 255);
    EXPECT_EQ(name_of(pattern_table[0]), "p000");
    EXPECT_EQ(name_of(pattern_table[254]), "p254");
    // Full now: nothing can be added, and nothing is written.
    const Files before = files();
    EXPECT_FALSE(save("more", stream_of(2, 1)));
    EXPECT_EQ(files(), before);
}

TEST_F(LibraryFilesDamage, AFullTableRefusesAnAppendButNotAReplace) {
    std::vector<Record> records;
    Bytes data;
    for (int i = 0; i < 255; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "p%03d", i);
        records.push_back({name, static_cast<uint32_t>(2 * i), 2});
        // The first byte of each stream is its number, so no two streams are alike and a mix-up of
        // offsets would show.
        data.push_back(static_cast<uint8_t>(i));
        data.push_back(1);
    }
    put_files({data, index_file(records)});
    ASSERT_TRUE(load_index()) << library_error;
    ASSERT_EQ(pattern_count, 255);
    const Files before = files();
    EXPECT_FALSE(save("one more", stream_of(2, 1)));
    EXPECT_STREQ(library_error, "The library is full: 255 images");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(pattern_count, 255);

    // A replace takes one record out before it adds one, so it fits into a full table. The data
    // grows from 510 bytes to 510 - 2 + 6 = 514.
    ASSERT_TRUE(replace(0, "p000", stream_of(6, 3))) << library_error;
    EXPECT_EQ(pattern_count, 255);
    EXPECT_EQ(parse_index(*read_file(index_path())).size(), 255u);
    expect_table_describes_files();
}

// Its records would be dropped by an index written anew: the missing file
// may be found again.
TEST_F(LibraryFilesDamage, AnIndexWithoutADataFileRefusesAnAppend) {
    put_files({std::nullopt, index_file({{"lost", 0, 40}})});
    EXPECT_FALSE(load_index());
    EXPECT_EQ(pattern_count, 0);
    const Files before = files();
    EXPECT_FALSE(save("new", stream_of(30, 5)));
    EXPECT_TRUE(contains(library_error, "no OSTRL.DAT")) << library_error;
    EXPECT_EQ(files(), before);
}

// An index that exists but cannot be read must not be replaced by one
// that knows nothing of its records.
TEST_F(LibraryFilesDamage, AnUnreadableIndexRefusesEveryChange) {
    // A directory in the place of the index exists but gives EISDIR when read, for root too, where
    // taking away permissions would have no effect.
    fs::create_directory(index_path());
    write_file(data_path(), stream_of(10, 1));
    EXPECT_FALSE(load_index());
    EXPECT_EQ(std::string(library_error), std::string("OSTRL.NDX: ") + std::strerror(EISDIR));
    EXPECT_EQ(pattern_count, 0);
    EXPECT_FALSE(save("new", stream_of(10, 2)));
    EXPECT_NE(library_error[0], 0);
    EXPECT_TRUE(fs::is_directory(index_path()));
    EXPECT_EQ(read_file(data_path()), stream_of(10, 1));
}

// The counterpart of the unreadable index above: a missing one loads successfully with an empty
// message.
TEST_F(LibraryFilesDamage, NoIndexIsAnEmptyLibraryAndNoError) {
    pattern_table[3].length = 77;  // slots beyond the count keep what they hold
    EXPECT_TRUE(load_index());
    EXPECT_EQ(pattern_count, 0);
    EXPECT_EQ(library_error[0], 0);
    EXPECT_EQ(pattern_table[3].length, 77);
}

// Records behind a count too small (another program's, or a count cut
// down): a change writing only the counted records would drop the others
// and their streams, so the library is damaged and refuses every change.
TEST_F(LibraryFilesDamage, AnIndexHoldingMoreThanItsCountRefusesEveryChange) {
    const Bytes data = stream_of(204, 1);
    const std::vector<Record> three = {{"one", 0, 50}, {"two", 50, 100}, {"three", 150, 54}};
    Bytes stray = index_file({{"one", 0, 50}});
    stray.insert(stray.end(), {7, 7, 7});
    struct Case {
        const char* what;
        Bytes index;
        std::vector<std::string> loaded;
        const char* said;
    };
    const Case cases[] = {
        {"a count of 0 before three records", index_file(three, 0), {}, "holds 60 bytes behind the 0 images it counts"},
        {"a count of 2 before three records", index_file(three, 2), {"one", "two"},
         "holds 20 bytes behind the 2 images it counts"},
        {"three bytes behind the one record", stray, {"one"}, "holds 3 bytes behind the 1 image it counts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_files({data, c.index});
        EXPECT_FALSE(load_index());
        // First; the data behind the counted records follows as bytes of no image.
        EXPECT_EQ(std::string(library_error).rfind(std::string("OSTRL.NDX: ") + c.said, 0), 0u) << library_error;
        EXPECT_EQ(table_names(), c.loaded);
        const Files before = files();
        for (const auto& [name, change] : every_change()) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(change());
            EXPECT_EQ(files(), before);
            EXPECT_TRUE(strays().empty());
        }
    }
}

}  // namespace
}  // namespace library_test
