// Failures and kills in the middle of a change: the library on disk is
// always the complete old one or the complete new one.
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "tests/library_files_fixture.h"

namespace library_test {
namespace {

// The four ways to change a library, which the tests below run one after another against the same
// baseline. Each is first run undisturbed to learn the new library, then again with a fault at its
// first file operation, its second and so on, until the fault is no longer reached. After each
// stop the files must equal the old library or the new one, byte for byte.
enum class Change { append, replace, rename, remove };
const Change ALL_CHANGES[] = {Change::append, Change::replace, Change::rename, Change::remove};

const char* change_name(Change change) {
    switch (change) {
        case Change::append: return "append";
        case Change::replace: return "replace";
        case Change::rename: return "rename";
        case Change::remove: return "delete";
    }
    // Reached only by a value outside the enumeration. Without a default label the compiler can
    // warn when a new change has no case here.
    return "?";
}

// Six images of 82002 bytes in all, saved in the order m, z, a, q, c, k, so
// that the table (a, c, k, m, q, z) and the file order differ and every
// change copies more than one 64000-byte piece.
class LibraryFilesFailure : public LibraryFilesTest {
protected:
    // Both library files as SetUp left them; the old library in every comparison.
    Files baseline;

    // Builds the library through the ordinary save path. Every image gets its own seed, so that
    // bytes taken from the wrong image are noticed.
    void SetUp() override {
        LibraryFilesTest::SetUp();
        ASSERT_TRUE(load_index());
        const std::pair<const char*, uint16_t> images[] = {{"m", 16000}, {"z", 12000}, {"a", 16002},
                                                           {"q", 8000},  {"c", 16000}, {"k", 14000}};
        uint8_t seed = 1;
        for (auto [name, length] : images) ASSERT_TRUE(save(name, stream_of(length, seed++)));
        ASSERT_EQ(table_names(), (std::vector<std::string>{"a", "c", "k", "m", "q", "z"}));
        baseline = files();
    }

    // Clears the fault first so that it cannot strike the reload, then puts the files back and
    // loads the table again. The reload matters because run() picks images by their place in the
    // table, which an earlier change may have shifted.
    void restore_baseline() {
        clear_file_fault();
        put_files(baseline);
        ASSERT_TRUE(load_index()) << library_error;
    }

    // Does one change on the baseline and returns what the library function reports. The numbers
    // are places in the sorted table a, c, k, m, q, z, so 0 is a, 3 is m and 4 is q; they hold
    // only right after restore_baseline().
    bool run(Change change) {
        switch (change) {
            case Change::append: return save("new", stream_of(3000, 9));
            case Change::replace: return replace(0, "a", stream_of(5000, 8));
            case Change::rename: return rename_image(4, "renamed");
            case Change::remove: return delete_image(3);  // m, at offset 0
        }
        return false;
    }

    // What the change gives when nothing fails.
    Files clean_result(Change change) {
        // Restores before and after, so the caller gets the new library's bytes but starts again
        // from the old one.
        restore_baseline();
        EXPECT_TRUE(run(change)) << library_error;
        const Files result = files();
        restore_baseline();
        return result;
    }
};

// "FILE: reason", the file one of the library's own.
void expect_reason(const std::string& error, const std::string& reason) {
    // Splits at the first ": ", so "OSTRL.DAT: reason" gives the file from the first 9 characters
    // and the reason from position 11. Without the check below, a message with no colon would have
    // npos + 2 wrap round to 1.
    const size_t colon = error.find(": ");
    ASSERT_NE(colon, std::string::npos) << error;
    const std::string file = error.substr(0, colon);
    EXPECT_TRUE(file == "OSTRL.DAT" || file == "OSTRL.NDX" || file == "apso.dat" || file == "apso.ndx") << error;
    EXPECT_EQ(error.substr(colon + 2), reason) << error;
}

// Only one operation fails here, so the change itself can still tidy up: no temporary file may
// remain even before the next load.
TEST_F(LibraryFilesFailure, EveryFileOperationFailingInTurnLeavesTheLibraryAsItWas) {
    for (const Change change : ALL_CHANGES) {
        SCOPED_TRACE(change_name(change));
        const Files expected = clean_result(change);
        // If the change altered nothing, the old and the new library could not be told apart
        // below.
        ASSERT_NE(expected, baseline);
        int failures = 0;
        for (int k = 0;; ++k) {
            SCOPED_TRACE(testing::Message() << "operation " << k + 1 << " fails");
            restore_baseline();
            // k operations succeed and the next one fails, so k = 0 strikes the first.
            file_fault_after = k;
            const bool done = run(change);
            // Taken before clear_file_fault(), which makes ready for the next round.
            const bool fired = file_fault_fired;
            clear_file_fault();
            // The change ended before operation k + 1, so every operation has had its turn and
            // this last run was undisturbed.
            if (!fired) {
                EXPECT_TRUE(done) << library_error;
                EXPECT_EQ(files(), expected);
                break;
            }
            if (done) {
                // The change had already happened and was finished.
                EXPECT_EQ(files(), expected);
            } else {
                ++failures;
                EXPECT_EQ(files(), baseline);
                expect_reason(library_error, std::strerror(EIO));
            }
            EXPECT_TRUE(strays().empty());
            // The table in memory must go with the files as well: a refused change may not leave
            // its entry behind, nor a finished one be missing.
            expect_table_describes_files();
            // Ends the loop if the fault should go on firing for ever.
            ASSERT_LT(k, 500);
        }
        EXPECT_GE(failures, 7);  // a rename makes seven operations
    }
}

TEST_F(LibraryFilesFailure, AReadOnlyDirectoryRefusesEveryChange) {
    for (const Change change : ALL_CHANGES) {
        SCOPED_TRACE(change_name(change));
        restore_baseline();
        // Without write permission on the directory no entry in it can be created, renamed or
        // removed, though the files can still be read.
        if (geteuid() != 0) {
            ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        } else {
            // Permissions do not bite for root: the seam plays the directory.
            file_fault_kinds = FILE_CREATE | FILE_RENAME | FILE_REMOVE;
            file_fault_errno = EACCES;
            file_fault_sticky = true;
            file_fault_after = 0;
        }
        EXPECT_FALSE(run(change));
        // Copied at once, before later calls can put another message in its place.
        const std::string error = library_error;
        clear_file_fault();
        // Needed before the next round, which writes the baseline into this directory again.
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        // A rename leaves the data file alone, so its first failure concerns the index; the other
        // changes start with the data file. The message names the library's file, not the
        // temporary one.
        const std::string file = change == Change::rename ? "OSTRL.NDX" : "OSTRL.DAT";
        EXPECT_EQ(error, file + ": " + std::strerror(EACCES));
        EXPECT_EQ(files(), baseline);
        EXPECT_TRUE(strays().empty());
        expect_table_describes_files();
    }
}

TEST_F(LibraryFilesFailure, AFullDiskRefusesEveryChange) {
    for (const Change change : ALL_CHANGES) {
        SCOPED_TRACE(change_name(change));
        restore_baseline();
        // Creating and removing files still work, so a temporary file can come into being before
        // the write fails, and the change has to remove it again.
        file_fault_kinds = FILE_WRITE | FILE_SYNC;
        file_fault_errno = ENOSPC;
        file_fault_sticky = true;
        file_fault_after = 0;
        EXPECT_FALSE(run(change));
        clear_file_fault();
        const std::string file = change == Change::rename ? "OSTRL.NDX" : "OSTRL.DAT";
        EXPECT_EQ(library_error, file + ": " + std::strerror(ENOSPC));
        EXPECT_EQ(files(), baseline);
        EXPECT_TRUE(strays().empty());
        expect_table_describes_files();
    }
}

// From the failing operation on nothing reaches the disk, as when the
// process is killed there; the next load finds the old or the new library.
TEST_F(LibraryFilesFailure, StoppedAtAnyOperationTheNextLoadHasTheOldOrTheNewLibrary) {
    for (const Change change : ALL_CHANGES) {
        SCOPED_TRACE(change_name(change));
        const Files expected = clean_result(change);
        int old_ones = 0, new_ones = 0;
        for (int k = 0;; ++k) {
            SCOPED_TRACE(testing::Message() << "stopped at operation " << k + 1);
            restore_baseline();
            file_fault_after = k;
            // Every later operation fails too, cleaning up included, so the temporary files stay
            // behind for the next load to deal with.
            file_fault_sticky = true;
            // The result is ignored, as a process that had died would report nothing.
            run(change);
            const bool fired = file_fault_fired;
            clear_file_fault();
            if (!fired) break;
            EXPECT_TRUE(load_index()) << library_error;
            const Files now = files();
            if (now == baseline)
                ++old_ones;
            else if (now == expected)
                ++new_ones;
            else
                ADD_FAILURE() << "neither the old nor the new library";
            EXPECT_TRUE(strays().empty());
            expect_table_describes_files();
            ASSERT_LT(k, 500);
        }
        // Both outcomes have to occur. Stops before the data file, or for a rename the index, is
        // in place give the old library, and at least one later stop must give the new one; a load
        // that always went back would fail here.
        EXPECT_GE(old_ones, 4);
        EXPECT_GT(new_ones, 0);
    }
}

TEST_F(LibraryFilesFailure, KilledAtAnyOperationTheNextLoadHasTheOldOrTheNewLibrary) {
    for (const Change change : ALL_CHANGES) {
        SCOPED_TRACE(change_name(change));
        const Files expected = clean_result(change);
        int old_ones = 0, new_ones = 0;
        for (int k = 0;; ++k) {
            SCOPED_TRACE(testing::Message() << "killed at operation " << k + 1);
            restore_baseline();
            // The child starts with a copy of the loaded table and works on the same files. The
            // fault is set only in the child, so the parent has none to clear.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                file_fault_after = k;
                // SIGKILL cannot be caught, so no destructor or error path of the change runs
                // after it.
                file_fault_hook = [] { raise(SIGKILL); };
                run(change);
                // Leaves without exit handlers or flushing output buffers copied from the parent,
                // and keeps the child from going on with the test loop.
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // A normal exit means the kill was never reached, so k has passed the last operation.
            if (WIFEXITED(status)) {
                EXPECT_EQ(files(), expected);  // it ran to its end
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            // The parent's table still describes the baseline, so it has to be read afresh from
            // what the child left.
            EXPECT_TRUE(load_index()) << library_error;
            const Files now = files();
            if (now == baseline)
                ++old_ones;
            else if (now == expected)
                ++new_ones;
            else
                ADD_FAILURE() << "neither the old nor the new library";
            EXPECT_TRUE(strays().empty());
            expect_table_describes_files();
            ASSERT_LT(k, 500);
        }
        EXPECT_GE(old_ones, 4);
        EXPECT_GT(new_ones, 0);
    }
}

// The temporary files a change can leave, made by hand.
TEST_F(LibraryFilesFailure, LoadingFinishesOrUndoesAChangeCutShort) {
    // Deleting rewrites both files and renaming only the index, so these two supply the
    // temporaries for both kinds of change.
    const Files removed = clean_result(Change::remove);
    const Files renamed = clean_result(Change::rename);
    // Drops bytes from the end; drop must not exceed the size.
    auto cut = [](const Bytes& bytes, size_t drop) { return Bytes(bytes.begin(), bytes.end() - drop); };
    struct Case {
        const char* what;
        Files library;
        std::optional<Bytes> temp_data, temp_index;
        Files expected;
    };
    // The rename of the data file decides. While apso.dat exists the change has not happened, so
    // even two complete temporaries are thrown away. With apso.ndx alone the change is finished,
    // but only if that index is whole; one that is cut short is removed and the old library
    // stands.
    const Case cases[] = {
        {"both temporaries written", baseline, removed.data, removed.index, baseline},
        {"data temporary cut short", baseline, cut(*removed.data, 100), std::nullopt, baseline},
        {"index temporary cut short beside the data one", baseline, removed.data, cut(*removed.index, 7),
         baseline},
        {"data renamed, index not yet", {removed.data, baseline.index}, std::nullopt, removed.index, removed},
        {"index temporary alone, one record short", baseline, std::nullopt, cut(*removed.index, 20), baseline},
        {"index temporary of one byte", baseline, std::nullopt, Bytes{5}, baseline},
        {"index temporary of a rename", baseline, std::nullopt, renamed.index, renamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_files(c.library);
        if (c.temp_data) write_file(dir / "apso.dat", *c.temp_data);
        if (c.temp_index) write_file(dir / "apso.ndx", *c.temp_index);
        EXPECT_TRUE(load_index()) << library_error;
        EXPECT_EQ(files(), c.expected);
        EXPECT_TRUE(strays().empty());
        expect_table_describes_files();
    }
}

// The data file is in place but the index cannot be renamed after it: the
// table follows the new index all the same, changes wait, and the next load
// that can finish does.
TEST_F(LibraryFilesFailure, AnIndexThatCannotBeRenamedIntoPlaceIsStillTheOneLoaded) {
    const Files removed = clean_result(Change::remove);
    // The state after the data file's rename and before the index's: the old index no longer fits
    // the data.
    put_files({removed.data, baseline.index});
    write_file(dir / "apso.ndx", *removed.index);
    // Only renames fail, so the load can read every file but cannot finish the change.
    file_fault_kinds = FILE_RENAME;
    file_fault_sticky = true;
    file_fault_after = 0;
    // The load reports failure although it fills the table, so false does not mean that the table
    // is empty.
    EXPECT_FALSE(load_index());
    expect_reason(library_error, std::strerror(EIO));
    // m is gone, which shows that the names come from apso.ndx and not from the old OSTRL.NDX.
    EXPECT_EQ(table_names(), (std::vector<std::string>{"a", "c", "k", "q", "z"}));
    EXPECT_FALSE(save("new", stream_of(10, 1)));
    clear_file_fault();
    // Reading still works in this state: each entry's offset and length must pick its bytes out of
    // the new data file.
    for (int i = 0; i < pattern_count; ++i) {
        ASSERT_TRUE(read_image(pattern_table[i]));
        EXPECT_TRUE(std::equal(image_buffer, image_buffer + pattern_table[i].length,
                               removed.data->begin() + pattern_table[i].offset));
    }
    // Succeeds only because the failed load left apso.ndx where it was.
    EXPECT_TRUE(load_index());
    EXPECT_EQ(files(), removed);
    EXPECT_TRUE(strays().empty());
}

}  // namespace
}  // namespace library_test
