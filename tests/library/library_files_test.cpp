// SPDX-License-Identifier: MIT
// The library files byte by byte: what each operation leaves on disk and in
// pattern_table, where the files are found, and how names sort.
#include "library/file_io.h"
#include "tests/support/library_files_fixture.h"

namespace library_test {
namespace {

using LibraryFilesLayout = LibraryFilesTest;

TEST_F(LibraryFilesLayout, FirstSaveIntoNoLibraryWritesOneRecordAndExactlyTheStream) {
    ASSERT_TRUE(load_index());
    EXPECT_EQ(pattern_count, 0);
    const Bytes stream = {3, 0, 1, 0x80, 254, 0, 7, 0x11, 0, 0};
    ASSERT_TRUE(save("glider", stream)) << library_error;
    const Bytes index = {1,   0,                                               // count
                         'g', 'l', 'i', 'd', 'e', 'r', 0, 0, 0, 0, 0, 0, 0,  // name
                         0,                                                    // unused
                         0,   0,   0,   0,                                     // offset
                         10,  0};                                              // length
    EXPECT_EQ(read_file(index_path()), index);
    EXPECT_EQ(read_file(data_path()), stream);
    EXPECT_EQ(table_names(), std::vector<std::string>{"glider"});
    EXPECT_TRUE(strays().empty());
}

TEST_F(LibraryFilesLayout, FirstSaveStartsTheDataFileOverWhenThereIsNoIndex) {
    write_file(data_path(), stream_of(300, 9));
    ASSERT_TRUE(load_index());
    const Bytes stream = stream_of(40, 1);
    ASSERT_TRUE(save("new", stream));
    EXPECT_EQ(files(), layout({{"new", stream}}, {"new"}));
}

TEST_F(LibraryFilesLayout, AppendsKeepFileOrderWhileTheTableSortsByName) {
    ASSERT_TRUE(load_index());
    const Bytes b = stream_of(24, 1), a = stream_of(38, 2);
    ASSERT_TRUE(save("b", b));
    ASSERT_TRUE(save("a", a));
    EXPECT_EQ(files(), layout({{"b", b}, {"a", a}}, {"b", "a"}));
    ASSERT_EQ(table_names(), (std::vector<std::string>{"a", "b"}));
    // Copies: the comparison binds references, and the packed fields need not be aligned.
    EXPECT_EQ(uint32_t{pattern_table[0].offset}, 24u);
    EXPECT_EQ(uint32_t{pattern_table[1].offset}, 0u);
    expect_table_describes_files();
}

TEST_F(LibraryFilesLayout, RenameRewritesOnlyItsRecordAndSortsAtTheNextLoad) {
    ASSERT_TRUE(load_index());
    const Bytes b = stream_of(24, 1), a = stream_of(38, 2);
    ASSERT_TRUE(save("b", b));
    ASSERT_TRUE(save("a", a));
    ASSERT_TRUE(rename_image(0, "c")) << library_error;
    EXPECT_EQ(files(), layout({{"b", b}, {"c", a}}, {"b", "c"}));
    EXPECT_EQ(table_names(), (std::vector<std::string>{"c", "b"}));
    expect_table_describes_files();
    ASSERT_TRUE(load_index());
    EXPECT_EQ(table_names(), (std::vector<std::string>{"b", "c"}));
}

// Three images saved in the order m, z, a: the table is a, m, z, and the
// data file holds m, z, a. A delete writes the index in table order.
TEST_F(LibraryFilesLayout, DeleteClosesTheGapAndWritesTheIndexInTableOrder) {
    const Image m{"m", stream_of(40, 1)}, z{"z", stream_of(60, 2)}, a{"a", stream_of(20, 3)};
    struct Case {
        uint8_t slot;
        std::vector<Image> data_left;
        std::vector<std::string> index_left;
    };
    const Case cases[] = {
        {1, {z, a}, {"a", "z"}},  // the first stream (m)
        {2, {m, a}, {"a", "m"}},  // a stream in the middle (z)
        {0, {m, z}, {"m", "z"}},  // the last stream (a)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << int(c.slot));
        put_files({});
        ASSERT_TRUE(load_index());
        for (const Image& image : {m, z, a}) ASSERT_TRUE(save(image.name.c_str(), image.stream));
        ASSERT_EQ(table_names(), (std::vector<std::string>{"a", "m", "z"}));
        ASSERT_TRUE(delete_image(c.slot)) << library_error;
        EXPECT_EQ(files(), layout(c.data_left, c.index_left));
        EXPECT_EQ(table_names(), c.index_left);
        expect_table_describes_files();
        EXPECT_TRUE(strays().empty());
    }
}

TEST_F(LibraryFilesLayout, DeleteAfterARenameWritesTheUnsortedTableOrder) {
    const Image m{"m", stream_of(40, 1)}, z{"z", stream_of(60, 2)}, a{"a", stream_of(20, 3)};
    ASSERT_TRUE(load_index());
    for (const Image& image : {m, z, a}) ASSERT_TRUE(save(image.name.c_str(), image.stream));
    ASSERT_TRUE(rename_image(0, "zz"));  // table: zz, m, z
    ASSERT_TRUE(delete_image(1));
    EXPECT_EQ(files(), layout({z, {"zz", a.stream}}, {"zz", "z"}));
}

TEST_F(LibraryFilesLayout, DeletingTheOnlyImageLeavesACountOfZeroAndAnEmptyDataFile) {
    ASSERT_TRUE(load_index());
    ASSERT_TRUE(save("only", stream_of(30, 4)));
    ASSERT_TRUE(delete_image(0));
    EXPECT_EQ(files(), (Files{Bytes{}, Bytes{0, 0}}));
    EXPECT_EQ(pattern_count, 0);
    ASSERT_TRUE(load_index());
    EXPECT_EQ(pattern_count, 0);
}

// Ten streams of 16002 bytes: the data file passes 64000 bytes twice over,
// so deletes copy it in several pieces.
TEST_F(LibraryFilesLayout, DeletesOfALargeLibraryCopyEveryPiece) {
    std::vector<Image> images;
    for (int i = 0; i < 10; ++i)
        images.push_back({"img" + std::to_string(i), stream_of(16002, static_cast<uint8_t>(i))});
    for (const uint8_t slot : {uint8_t{9}, uint8_t{1}}) {
        SCOPED_TRACE(testing::Message() << "slot " << int(slot));
        put_files({});
        ASSERT_TRUE(load_index());
        for (const Image& image : images) ASSERT_TRUE(save(image.name.c_str(), image.stream));
        ASSERT_EQ(uint32_t{pattern_table[9].offset}, 9u * 16002);  // beyond 130000 (a copy, as above)
        std::vector<Image> left = images;
        left.erase(left.begin() + slot);
        std::vector<std::string> names;
        for (const Image& image : left) names.push_back(image.name);
        ASSERT_TRUE(delete_image(slot)) << library_error;
        EXPECT_EQ(files(), layout(left, names));
        expect_table_describes_files();
    }
}

// A replace gives the very bytes of a delete and then an append, also when
// the table is out of order after a rename and the data file is large.
TEST_F(LibraryFilesLayout, ReplaceGivesTheBytesOfDeleteThenAppend) {
    auto prepare = [&] {
        put_files({});
        ASSERT_TRUE(load_index());
        ASSERT_TRUE(save("m", stream_of(16000, 1)));
        ASSERT_TRUE(save("z", stream_of(12000, 2)));
        ASSERT_TRUE(save("a", stream_of(16002, 3)));
        ASSERT_TRUE(save("q", stream_of(16002, 4)));
        ASSERT_TRUE(save("c", stream_of(8000, 5)));
        ASSERT_TRUE(rename_image(0, "y"));  // table: y, c, m, q, z
    };
    const Bytes replacement = stream_of(1234 * 2, 7);
    struct Case {
        uint8_t slot;
        const char* name;
    };
    const Case cases[] = {{0, "y"}, {2, "m"}, {4, "thirteenchars"}, {3, "a name longer than 13"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << int(c.slot) << " as " << c.name);
        prepare();
        ASSERT_TRUE(delete_image(c.slot));
        ASSERT_TRUE(save(c.name, replacement));
        const Files expected = files();
        const std::vector<std::string> expected_names = table_names();
        prepare();
        ASSERT_TRUE(replace(c.slot, c.name, replacement)) << library_error;
        EXPECT_EQ(files(), expected);
        EXPECT_EQ(table_names(), expected_names);
        expect_table_describes_files();
        EXPECT_TRUE(strays().empty());
    }
}

TEST_F(LibraryFilesLayout, NamesSortAsUnsignedBytesUpToTheirNul) {
    ASSERT_TRUE(load_index());
    for (const char* name : {"apple", "\x82t", "abc", "Zebra", "b", "ab", ""})
        ASSERT_TRUE(save(name, stream_of(2, 1)));
    EXPECT_EQ(table_names(), (std::vector<std::string>{"", "Zebra", "ab", "abc", "apple", "b", "\x82t"}));
    ASSERT_TRUE(load_index());
    EXPECT_EQ(table_names(), (std::vector<std::string>{"", "Zebra", "ab", "abc", "apple", "b", "\x82t"}));
}

TEST_F(LibraryFilesLayout, NamesFillThirteenBytesWithoutNulAndLongerOnesAreCut) {
    ASSERT_TRUE(load_index());
    const Bytes s1 = stream_of(4, 1), s2 = stream_of(6, 2);
    ASSERT_TRUE(save("thirteenchars", s1));
    ASSERT_TRUE(save("abcdefghijklmnopqrst", s2));
    const Bytes expected = index_file({{"thirteenchars", 0, 4}, {"abcdefghijklm", 4, 6}});
    EXPECT_EQ(read_file(index_path()), expected);
    EXPECT_EQ(table_names(), (std::vector<std::string>{"abcdefghijklm", "thirteenchars"}));
    // The whole 13-byte field, with no NUL behind it in the record.
    EXPECT_EQ(expected[2 + 12], 's');
    EXPECT_EQ(expected[2 + 13], 0);

    ASSERT_TRUE(rename_image(1, "renamed to something long"));
    EXPECT_EQ(read_file(index_path()), index_file({{"renamed to so", 0, 4}, {"abcdefghijklm", 4, 6}}));
    ASSERT_TRUE(rename_image(1, "x"));
    EXPECT_EQ(read_file(index_path()), index_file({{"x", 0, 4}, {"abcdefghijklm", 4, 6}}));
}

// A library as the DOS program leaves one: records in no particular order,
// a full 13-byte name, a stray value in the unused byte.
TEST_F(LibraryFilesLayout, AHandMadeLibraryLoadsAndKeepsItsRecordsByteForByte) {
    const Bytes s0 = stream_of(10, 1), s1 = stream_of(16002, 2), s2 = stream_of(2, 3);
    Bytes data = s0;
    data.insert(data.end(), s1.begin(), s1.end());
    data.insert(data.end(), s2.begin(), s2.end());
    const std::vector<Record> records = {
        {"pulsar", 10, 16002, 0xAA}, {"Acorn", 16012, 2, 0x00}, {"diehard_glide", 0, 10, 0x5C}};
    write_file(data_path(), data);
    write_file(index_path(), index_file(records));
    ASSERT_TRUE(load_index()) << library_error;
    EXPECT_EQ(table_names(), (std::vector<std::string>{"Acorn", "diehard_glide", "pulsar"}));
    expect_table_describes_files();

    const Bytes added = stream_of(8, 4);
    ASSERT_TRUE(save("new", added));
    std::vector<Record> now = records;
    now.push_back({"new", 16014, 8});
    data.insert(data.end(), added.begin(), added.end());
    EXPECT_EQ(files(), (Files{data, index_file(now)}));
}

TEST_F(LibraryFilesLayout, ReadImageGivesTheStreamAndNeverHalfOfOne) {
    ASSERT_TRUE(load_index());
    const Bytes first = stream_of(100, 1), second = stream_of(16002, 2);
    ASSERT_TRUE(save("first", first));
    ASSERT_TRUE(save("second", second));
    ASSERT_TRUE(read_image(pattern_table[1]));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), image_buffer));
    ASSERT_TRUE(read_image(pattern_table[0]));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), image_buffer));

    // The data file lost its end: the read fails and leaves nothing of what
    // the buffer held before.
    Bytes shortened = *read_file(data_path());
    shortened.resize(100 + 5000);
    write_file(data_path(), shortened);
    std::fill(image_buffer, image_buffer + IMAGE_BUFFER_BYTES, uint8_t{0x77});
    EXPECT_FALSE(read_image(pattern_table[1]));
    EXPECT_NE(library_error[0], 0);
    EXPECT_EQ(std::count(image_buffer, image_buffer + IMAGE_BUFFER_BYTES, uint8_t{0x77}), 0);

    PatternEntry too_long = pattern_table[0];
    too_long.length = IMAGE_BUFFER_BYTES + 2;
    EXPECT_FALSE(read_image(too_long));
}

TEST_F(LibraryFilesLayout, AnEmptyEntryReadsWithoutAnyLibrary) {
    ASSERT_TRUE(load_index());
    EXPECT_EQ(pattern_count, 0);
    EXPECT_TRUE(read_image(pattern_table[0]));  // slot 0 of an empty library: all zero
    EXPECT_FALSE(fs::exists(data_path()));
}

TEST_F(LibraryFilesLayout, TheLibraryIsBesideTheProgramWhateverItsNameAndPathLength) {
    fs::path deep = dir;
    for (int i = 0; i < 6; ++i) deep /= std::string(60, static_cast<char>('a' + i));
    fs::create_directories(deep);
    ASSERT_GT(deep.string().size(), 300u);
    locate_library((deep / "life-under-another-name").string().c_str());
    ASSERT_TRUE(load_index());
    const Bytes stream = stream_of(12, 1);
    ASSERT_TRUE(save("deep", stream)) << library_error;
    EXPECT_EQ(read_file(deep / "OSTRL.DAT"), stream);
    EXPECT_TRUE(fs::exists(deep / "OSTRL.NDX"));
    EXPECT_FALSE(fs::exists(data_path()));
}

TEST_F(LibraryFilesLayout, ThePartialFilesOfAChangeStayInTheLibraryDirectory) {
    char other[] = "/tmp/ostrl-cwd-XXXXXX";
    ASSERT_NE(mkdtemp(other), nullptr);
    const fs::path previous = fs::current_path();
    fs::current_path(other);
    ASSERT_TRUE(load_index());
    ASSERT_TRUE(save("a", stream_of(10, 1)));
    // Stopped at its first rename (nothing removed after it), an append has
    // written both temporary files.
    file_fault_kinds = FILE_RENAME | FILE_REMOVE;
    file_fault_after = 0;
    file_fault_sticky = true;
    EXPECT_FALSE(save("b", stream_of(10, 2)));
    clear_file_fault();
    EXPECT_TRUE(fs::exists(dir / "apso.dat"));
    EXPECT_TRUE(fs::exists(dir / "apso.ndx"));
    EXPECT_TRUE(fs::is_empty(other));
    fs::current_path(previous);
    fs::remove_all(other);
}

TEST_F(LibraryFilesLayout, AProgramPathWithoutDirectoryMeansTheExecutablesDirectory) {
    const fs::path beside = fs::path(file_executable_path()).parent_path();
    ASSERT_FALSE(beside.empty());
    if (fs::exists(beside / "OSTRL.NDX")) {
        // The build's starter library lies there: it must be the one loaded,
        // and it is only read.
        std::ifstream index(beside / "OSTRL.NDX", std::ios::binary);
        const int count = index.get();
        locate_library("ostrl115");
        EXPECT_TRUE(load_index()) << library_error;
        EXPECT_EQ(pattern_count, count);
        EXPECT_GT(pattern_count, 0);
        return;
    }
    write_file(beside / "OSTRL.DAT", stream_of(4, 1));
    write_file(beside / "OSTRL.NDX", index_file({{"beside", 0, 4}}));
    locate_library("ostrl115");
    const bool loaded = load_index();
    const std::vector<std::string> names = table_names();
    fs::remove(beside / "OSTRL.DAT");
    fs::remove(beside / "OSTRL.NDX");
    EXPECT_TRUE(loaded) << library_error;
    EXPECT_EQ(names, std::vector<std::string>{"beside"});
}

}  // namespace
}  // namespace library_test
