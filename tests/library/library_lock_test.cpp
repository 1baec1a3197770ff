// SPDX-License-Identifier: MIT
// A lock that cannot be had (a file system without locks, a directory its
// user may not read): the library is read as it stands and never changed.
#include <cerrno>
#include <cstring>
#include <functional>

#include "library/library_lock.h"
#include "tests/support/library_files_fixture.h"

namespace library_test {
namespace {

class LibraryWithoutLocks : public LibraryFilesTest {
protected:
    const Bytes data = stream_of(204, 1);
    const std::vector<Record> three = {{"one", 0, 50}, {"two", 50, 100}, {"three", 150, 54}};
};

TEST_F(LibraryWithoutLocks, EveryChangeIsRefusedWithTheReasonAndNothingChanges) {
    put_files({data, index_file(three)});
    ASSERT_TRUE(load_index()) << library_error;
    const Files before = files();
    const auto put_stream = [] {
        const Bytes stream = stream_of(6, 3);
        std::copy(stream.begin(), stream.end(), image_buffer);
        return static_cast<uint16_t>(stream.size());
    };
    struct Case {
        const char* what;
        int error;
        std::function<bool()> change;
    };
    const Case cases[] = {
        {"save on a file system without locks", ENOLCK, [&] { return append_image("added", put_stream()); }},
        {"save over, locks not supported", EOPNOTSUPP, [&] { return replace_image(0, "over", put_stream()); }},
        {"delete", ENOLCK, [] { return delete_image(1); }},
        {"rename", ENOLCK, [] { return rename_image(2, "renamed"); }},
        {"copy of a starter library", ENOLCK, [&] {
             const fs::path starter = dir.string() + "-starter";
             fs::create_directory(starter);
             fs::rename(data_path(), starter / "OSTRL.DAT");
             fs::rename(index_path(), starter / "OSTRL.NDX");
             const bool copied = copy_library_from(starter.string().c_str());
             EXPECT_TRUE(strays().empty());
             EXPECT_FALSE(fs::exists(data_path()));
             fs::rename(starter / "OSTRL.DAT", data_path());
             fs::rename(starter / "OSTRL.NDX", index_path());
             fs::remove(starter);
             return copied;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lock_fault_errno = c.error;
        EXPECT_FALSE(c.change());
        EXPECT_EQ(std::string(library_error), std::string("cannot lock the library: ") + std::strerror(c.error));
        EXPECT_FALSE(library_in_use);
        EXPECT_EQ(files(), before);
        EXPECT_TRUE(strays().empty());
        lock_fault_errno = 0;
        ASSERT_TRUE(load_index()) << library_error;
        EXPECT_EQ(table_names(), (std::vector<std::string>{"one", "three", "two"}));
    }
}

TEST_F(LibraryWithoutLocks, ReadsGoOnAsTheFilesStandAndLeaveAChangeCutShortAlone) {
    // A change cut short after its data file's rename: only apso.ndx, whole.
    const Bytes new_index = index_file({{"one", 0, 50}, {"two", 50, 100}, {"three", 150, 54}, {"four", 204, 0}});
    put_files({data, index_file(three)});
    write_file(dir / "apso.ndx", new_index);
    lock_fault_errno = ENOLCK;
    EXPECT_TRUE(load_index()) << library_error;
    EXPECT_EQ(library_error[0], 0) << library_error;
    // The index the data file now stands with is the one read...
    EXPECT_EQ(table_names(), (std::vector<std::string>{"four", "one", "three", "two"}));
    // ...but only the holder of the lock may rename it into place.
    EXPECT_EQ(read_file(dir / "apso.ndx"), new_index);
    EXPECT_EQ(read_file(index_path()), index_file(three));

    EXPECT_EQ(reread_library(), LibraryReread::FRESH);
    PatternEntry entry{};
    ASSERT_TRUE(read_chosen_image(2, &entry)) << library_error;
    EXPECT_EQ(name_of(entry), "three");
    EXPECT_TRUE(std::equal(image_buffer, image_buffer + 54, data.begin() + 150));
    EXPECT_EQ(read_file(dir / "apso.ndx"), new_index);

    lock_fault_errno = 0;
    ASSERT_TRUE(load_index()) << library_error;
    EXPECT_FALSE(fs::exists(dir / "apso.ndx"));
    EXPECT_EQ(read_file(index_path()), new_index);
}

// apso.dat beside an undone change: the old library stands, and reading it
// unlocked neither removes the temporary files nor reads them.
TEST_F(LibraryWithoutLocks, AChangeNotYetMadeIsReadAsTheOldLibrary) {
    put_files({data, index_file(three)});
    write_file(dir / "apso.dat", stream_of(10, 4));
    write_file(dir / "apso.ndx", index_file({{"ten", 0, 10}}));
    lock_fault_errno = ENOLCK;
    EXPECT_TRUE(load_index()) << library_error;
    EXPECT_EQ(table_names(), (std::vector<std::string>{"one", "three", "two"}));
    EXPECT_TRUE(fs::exists(dir / "apso.dat"));
    EXPECT_TRUE(fs::exists(dir / "apso.ndx"));
}

}  // namespace
}  // namespace library_test
