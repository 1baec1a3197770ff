// SPDX-License-Identifier: MIT
// The installed program's first start: its library made as a copy of the
// starter library, only where there is none, never half made.
#include <cerrno>
#include <cstring>

#include "tests/support/library_files_fixture.h"

namespace library_test {
namespace {

// Five images, larger together than one 64000-byte copy piece, with a data
// file in a different order from the index.
class StarterCopy : public LibraryFilesTest {
protected:
    fs::path starter;
    Files starter_files;

    void SetUp() override {
        LibraryFilesTest::SetUp();
        char pattern[] = "/tmp/ostrl-starter-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        starter = pattern;
        starter_files = layout({{"Rabbits", stream_of(16000, 1)},
                                {"Acorn", stream_of(16000, 2)},
                                {"Pulsar", stream_of(16000, 3)},
                                {"Diehard", stream_of(12000, 4)},
                                {"Mold", stream_of(8000, 5)}},
                               {"Acorn", "Diehard", "Mold", "Pulsar", "Rabbits"});
        put_starter(starter_files);
    }

    void TearDown() override {
        std::error_code error;
        fs::remove_all(starter, error);
        LibraryFilesTest::TearDown();
    }

    void put_starter(const Files& wanted) {
        std::error_code error;
        fs::remove(starter / "OSTRL.DAT", error);
        fs::remove(starter / "OSTRL.NDX", error);
        if (wanted.data) write_file(starter / "OSTRL.DAT", *wanted.data);
        if (wanted.index) write_file(starter / "OSTRL.NDX", *wanted.index);
    }

    bool copy() { return copy_library_from(starter.string().c_str()); }
};

TEST_F(StarterCopy, AnEmptyDirectoryGetsTheStarterLibraryByteForByte) {
    ASSERT_TRUE(copy()) << library_error;
    EXPECT_EQ(files(), starter_files);
    EXPECT_TRUE(strays().empty());
    ASSERT_TRUE(load_index()) << library_error;
    EXPECT_EQ(table_names(), (std::vector<std::string>{"Acorn", "Diehard", "Mold", "Pulsar", "Rabbits"}));
    expect_table_describes_files();
}

TEST_F(StarterCopy, ALibraryThatIsThereStaysAsItIs) {
    const Files mine = layout({{"mine", stream_of(500, 9)}}, {"mine"});
    const Files cases[] = {mine, {mine.data, std::nullopt}, {std::nullopt, mine.index}};
    for (const Files& there : cases) {
        SCOPED_TRACE(testing::Message() << "data file " << there.data.has_value() << ", index " << there.index.has_value());
        put_files(there);
        EXPECT_TRUE(copy()) << library_error;
        EXPECT_EQ(files(), there);
        EXPECT_TRUE(strays().empty());
    }
}

// A change of the user's own that was cut short is finished, and is the
// user's library: the starter library does not replace it.
TEST_F(StarterCopy, AChangeCutShortIsFinishedAndKept) {
    const Files mine = layout({{"mine", stream_of(500, 9)}}, {"mine"});
    put_files({mine.data, std::nullopt});
    write_file(dir / "apso.ndx", *mine.index);
    EXPECT_TRUE(copy()) << library_error;
    EXPECT_EQ(files(), mine);
    EXPECT_TRUE(strays().empty());
}

TEST_F(StarterCopy, AStarterLibraryThatIsNotSoundIsNotCopied) {
    const Files sound = starter_files;
    Bytes short_data = *sound.data;
    short_data.pop_back();
    Bytes longer_index = *sound.index;
    longer_index.insert(longer_index.end(), 20, 0);
    Bytes cut_index = *sound.index;
    cut_index.erase(cut_index.end() - 20, cut_index.end());
    const Bytes too_many = index_file(std::vector<Record>(256, Record{"x", 0, 2}));
    Bytes longer_data = *sound.data;
    longer_data.push_back(1);
    longer_data.push_back(1);
    const std::string damage = "the starter library in " + starter.string() + " is damaged";
    const struct {
        const char* what;
        Files files;
        std::string error;
    } cases[] = {
        {"a record beyond the data file", {short_data, sound.index}, damage},
        {"bytes behind the last stream", {longer_data, sound.index}, damage},
        {"records behind its count", {sound.data, longer_index}, damage},
        {"fewer records than its count", {sound.data, cut_index}, damage},
        {"256 records", {sound.data, too_many}, damage},
        {"no data file", {std::nullopt, sound.index}, damage},
        {"no index", {sound.data, std::nullopt}, (starter / "OSTRL.NDX").string() + ": " + std::strerror(ENOENT)},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.what);
        put_starter(damaged.files);
        EXPECT_FALSE(copy());
        EXPECT_EQ(library_error, damaged.error);
        EXPECT_EQ(files(), (Files{}));
        EXPECT_TRUE(strays().empty());
    }
}

// From the failing operation on nothing reaches the disk, as when the
// process dies there; the next start then has the whole starter library,
// never part of it, nor nothing for good.
TEST_F(StarterCopy, StoppedAtAnyOperationTheNextStartHasTheWholeStarterLibrary) {
    int stops = 0;
    for (int k = 0;; ++k) {
        SCOPED_TRACE(testing::Message() << "stopped at operation " << k + 1);
        put_files({});
        file_fault_after = k;
        file_fault_sticky = true;
        copy();
        const bool fired = file_fault_fired;
        clear_file_fault();
        if (!fired) break;
        ++stops;
        EXPECT_TRUE(copy()) << library_error;
        EXPECT_EQ(files(), starter_files);
        EXPECT_TRUE(strays().empty());
        ASSERT_LT(k, 200);
    }
    // Reading both files, writing, syncing and renaming both.
    EXPECT_GE(stops, 10);
}

}  // namespace
}  // namespace library_test
