// SPDX-License-Identifier: MIT
// The order in which each kind of change reaches the disk: the new files
// written whole and synced before the first rename, the directory synced
// between the renames and after the last, and a change cut short finished or
// undone in the order that a second stop repeats. A kill test cannot tell a
// missing sync (the page cache keeps the data), so each sequence is asserted
// as it is.
#include <functional>
#include <set>

#include "tests/support/library_files_fixture.h"

namespace library_test {
namespace {

// What reaches the disk, one line an operation: "create apso.dat",
// "write apso.dat" (several writes in a row are one line), "sync apso.dat",
// "close apso.dat", "rename apso.dat OSTRL.DAT", "sync directory",
// "remove apso.ndx". Opening, reading and closing what was only read change
// nothing and are left out.
std::vector<std::string> trace;
std::set<std::string> written;
std::string library_place;

std::string shown(const char* path) {
    if (path == nullptr) return "";
    const std::string whole = path;
    if (whole == library_place) return "directory";
    return fs::path(whole).filename().string();
}

void watch(FileOperationKind kind, const char* path, const char* to) {
    std::string line;
    const std::string name = shown(path);
    switch (kind) {
        case FILE_CREATE:
            written.insert(name);
            line = "create " + name;
            break;
        case FILE_WRITE: line = "write " + name; break;
        case FILE_SYNC: line = "sync " + name; break;
        case FILE_CLOSE:
            if (written.count(name) == 0) return;
            written.erase(name);
            line = "close " + name;
            break;
        case FILE_RENAME: line = "rename " + name + " " + shown(to); break;
        case FILE_REMOVE: line = "remove " + name; break;
        default: return;
    }
    if (!trace.empty() && trace.back() == line && kind == FILE_WRITE) return;
    trace.push_back(line);
}

class LibraryFilesOrder : public LibraryFilesTest {
protected:
    void SetUp() override {
        LibraryFilesTest::SetUp();
        library_place = dir.string();
        ASSERT_TRUE(load_index());
        ASSERT_TRUE(save("one", stream_of(40, 1)));
        ASSERT_TRUE(save("two", stream_of(60, 2)));
    }

    std::vector<std::string> traced(const std::function<bool()>& change) {
        trace.clear();
        written.clear();
        file_operation_watcher = watch;
        const bool done = change();
        file_operation_watcher = nullptr;
        EXPECT_TRUE(done) << library_error;
        return trace;
    }
};

const std::vector<std::string> WHOLE_CHANGE = {
    "create apso.dat", "write apso.dat", "sync apso.dat", "close apso.dat",
    "create apso.ndx", "write apso.ndx", "sync apso.ndx", "close apso.ndx",
    "rename apso.dat OSTRL.DAT", "sync directory", "rename apso.ndx OSTRL.NDX", "sync directory",
};

TEST_F(LibraryFilesOrder, EveryChangeWritesSyncsAndRenamesInItsOrder) {
    const Bytes stream = stream_of(20, 3);
    const auto put_stream = [&] {
        std::copy(stream.begin(), stream.end(), image_buffer);
        return static_cast<uint16_t>(stream.size());
    };
    const std::vector<std::string> index_alone = {"create apso.ndx", "write apso.ndx", "sync apso.ndx",
                                                  "close apso.ndx", "rename apso.ndx OSTRL.NDX", "sync directory"};
    struct Case {
        const char* what;
        std::function<bool()> change;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"save", [&] { return append_image("three", put_stream()); }, WHOLE_CHANGE},
        {"save over", [&] { return replace_image(0, "one", put_stream()); }, WHOLE_CHANGE},
        {"delete", [] { return delete_image(1); }, WHOLE_CHANGE},
        {"rename", [] { return rename_image(0, "first"); }, index_alone},
        {"rewrite", [] { return rewrite_library(pattern_table, pattern_count); }, WHOLE_CHANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(traced(c.change), c.expected);
        EXPECT_TRUE(strays().empty());
    }
}

TEST_F(LibraryFilesOrder, TheStarterCopyIsOneWholeChange) {
    const fs::path starter = dir / "starter";
    fs::create_directory(starter);
    fs::rename(data_path(), starter / "OSTRL.DAT");
    fs::rename(index_path(), starter / "OSTRL.NDX");
    EXPECT_EQ(traced([&] { return copy_library_from(starter.string().c_str()); }), WHOLE_CHANGE);
}

// The load acts on what a change cut short left: apso.ndx goes before
// apso.dat (stopped between the two, apso.dat still says "undo"), and a
// complete apso.ndx is renamed into place and the directory synced.
TEST_F(LibraryFilesOrder, TheLoadFinishesOrUndoesInItsOrder) {
    const Files old_library = files();
    ASSERT_TRUE(delete_image(0));
    const Files deleted = files();
    put_files(old_library);
    ASSERT_TRUE(load_index());
    struct Case {
        const char* what;
        Files library;
        std::optional<Bytes> temp_data, temp_index;
        std::vector<std::string> expected;
        Files after;
    };
    const Case cases[] = {
        {"both temporaries", old_library, deleted.data, deleted.index, {"remove apso.ndx", "remove apso.dat"},
         old_library},
        {"the data temporary alone", old_library, deleted.data, std::nullopt, {"remove apso.ndx", "remove apso.dat"},
         old_library},
        {"a complete index beside the new data file", {deleted.data, old_library.index}, std::nullopt, deleted.index,
         {"rename apso.ndx OSTRL.NDX", "sync directory"}, deleted},
        {"an index temporary a record short", old_library, std::nullopt,
         Bytes(deleted.index->begin(), deleted.index->end() - 20), {"remove apso.ndx"}, old_library},
        {"an index temporary one byte long", old_library, std::nullopt, Bytes{1}, {"remove apso.ndx"}, old_library},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_files(c.library);
        if (c.temp_data) write_file(dir / "apso.dat", *c.temp_data);
        if (c.temp_index) write_file(dir / "apso.ndx", *c.temp_index);
        EXPECT_EQ(traced([] { return load_index(); }), c.expected);
        EXPECT_EQ(files(), c.after);
        EXPECT_TRUE(strays().empty());
    }
}

// Stopped at each file operation of that load, as if killed there: the load
// after it still finds the old or the new library, whole.
TEST_F(LibraryFilesOrder, StoppedAtAnyOperationOfTheLoadTheNextLoadHasTheOldOrTheNewLibrary) {
    const Files old_library = files();
    ASSERT_TRUE(delete_image(0));
    const Files deleted = files();
    put_files(old_library);
    ASSERT_TRUE(load_index());
    struct Case {
        const char* what;
        Files library;
        std::optional<Bytes> temp_data, temp_index;
    };
    const Case cases[] = {
        {"both temporaries", old_library, deleted.data, deleted.index},
        {"a complete index beside the new data file", {deleted.data, old_library.index}, std::nullopt,
         deleted.index},
        {"an index temporary a record short", old_library, std::nullopt,
         Bytes(deleted.index->begin(), deleted.index->end() - 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int stops = 0;
        for (int k = 0;; ++k) {
            SCOPED_TRACE(testing::Message() << "stopped at operation " << k + 1);
            put_files(c.library);
            if (c.temp_data) write_file(dir / "apso.dat", *c.temp_data);
            if (c.temp_index) write_file(dir / "apso.ndx", *c.temp_index);
            file_fault_after = k;
            file_fault_sticky = true;
            load_index();
            const bool fired = file_fault_fired;
            clear_file_fault();
            if (!fired) break;
            ++stops;
            EXPECT_TRUE(load_index()) << library_error;
            const Files now = files();
            EXPECT_TRUE(now == old_library || now == deleted);
            EXPECT_TRUE(strays().empty());
            expect_table_describes_files();
            ASSERT_LT(k, 100);
        }
        EXPECT_GT(stops, 2);
    }
}

}  // namespace
}  // namespace library_test
