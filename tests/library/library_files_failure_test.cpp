// SPDX-License-Identifier: MIT
// Failures and kills in the middle of a change: the library on disk is
// always the complete old one or the complete new one.
#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/file_io.h"
#include "tests/support/library_files_fixture.h"
#include "tools/library_check.h"

namespace library_test {
namespace {

#ifdef _WIN32
// The exit status of a child killed at its operation.
constexpr int KILLED_STATUS = 137;
#endif

// Whether a directory's mode keeps its user from writing there: not for
// root, and not on Windows, whose folders have access lists, not modes.
bool modes_refuse_writes() {
#ifdef _WIN32
    return false;
#else
    return geteuid() != 0;
#endif
}

// remove deletes the image at the start of the data file, remove_middle one
// inside it and remove_last the one at its end; remove_pieces deletes from
// a larger library, whose kept data is copied in four pieces.
enum class Change { append, replace, rename, remove, remove_middle, remove_last, remove_pieces };
const Change ALL_CHANGES[] = {Change::append,        Change::replace,     Change::rename,       Change::remove,
                              Change::remove_middle, Change::remove_last, Change::remove_pieces};

const char* change_name(Change change) {
    switch (change) {
        case Change::append: return "append";
        case Change::replace: return "replace";
        case Change::rename: return "rename";
        case Change::remove: return "delete the first image";
        case Change::remove_middle: return "delete an image in the middle";
        case Change::remove_last: return "delete the last image";
        case Change::remove_pieces: return "delete with the kept data in four pieces";
    }
    return "?";
}

// Six images of 82002 bytes in all, saved in the order m, z, a, q, c, k, so
// that the table (a, c, k, m, q, z) and the file order differ and every
// change copies more than one 64000-byte piece. The larger library holds
// fifteen images of 16000 bytes, p01 to p15 in both orders.
class LibraryFilesFailure : public LibraryFilesTest {
protected:
    Files baseline;
    Files large;

    void SetUp() override {
        LibraryFilesTest::SetUp();
        ASSERT_TRUE(load_index());
        const std::pair<const char*, uint16_t> images[] = {{"m", 16000}, {"z", 12000}, {"a", 16002},
                                                           {"q", 8000},  {"c", 16000}, {"k", 14000}};
        uint8_t seed = 1;
        for (auto [name, length] : images) ASSERT_TRUE(save(name, stream_of(length, seed++)));
        ASSERT_EQ(table_names(), (std::vector<std::string>{"a", "c", "k", "m", "q", "z"}));
        baseline = files();
        std::vector<Image> large_images;
        std::vector<std::string> names;
        for (int i = 1; i <= 15; ++i) {
            names.push_back((i < 10 ? "p0" : "p") + std::to_string(i));
            large_images.push_back({names.back(), stream_of(16000, static_cast<uint8_t>(20 + i))});
        }
        large = layout(large_images, names);
    }

    const Files& baseline_of(Change change) const { return change == Change::remove_pieces ? large : baseline; }

    void restore_baseline(Change change = Change::append) {
        clear_file_fault();
        put_files(baseline_of(change));
        ASSERT_TRUE(load_index()) << library_error;
    }

    bool run(Change change) {
        switch (change) {
            case Change::append: return save("new", stream_of(3000, 9));
            case Change::replace: return replace(0, "a", stream_of(5000, 8));
            case Change::rename: return rename_image(4, "renamed");
            case Change::remove: return delete_image(3);         // m, at offset 0
            case Change::remove_middle: return delete_image(4);  // q, the fourth of six in the file
            case Change::remove_last: return delete_image(2);    // k, at the end of the file
            case Change::remove_pieces: return delete_image(0);  // p01: 224000 bytes are kept
        }
        return false;
    }

    // What the program's next start reads after a change was cut short:
    // the complete old library or the complete new one, nothing left
    // behind, and nothing that the library tool's check finds wrong.
    void read_back(Change change, const Files& expected, int& old_ones, int& new_ones) {
        EXPECT_TRUE(load_index()) << library_error;
        const Files now = files();
        if (now == baseline_of(change))
            ++old_ones;
        else if (now == expected)
            ++new_ones;
        else
            ADD_FAILURE() << "neither the old nor the new library";
        EXPECT_TRUE(strays().empty());
        expect_table_describes_files();
        const LibraryCheck check = check_library_files(dir);
        EXPECT_TRUE(check.findings.empty()) << check.findings.front();
    }

    // How many operations of this kind the change makes when nothing fails.
    int operations_of(Change change, unsigned kind) {
        constexpr int PLENTY = 100000;
        restore_baseline(change);
        file_fault_kinds = kind;
        file_fault_after = PLENTY;
        EXPECT_TRUE(run(change)) << library_error;
        const int made = PLENTY - file_fault_after;
        restore_baseline(change);
        return made;
    }

#ifdef _WIN32
    // DISABLED_KilledChild in a process of its own, on this directory,
    // killed at operation k + 1 of the change: its exit status.
    int killed_child(Change change, int k) {
        _putenv_s("OSTREL_KILLED_DIR", dir.string().c_str());
        _putenv_s("OSTREL_KILLED_CHANGE", std::to_string(static_cast<int>(change)).c_str());
        _putenv_s("OSTREL_KILLED_AT", std::to_string(k).c_str());
        const std::string self = file_executable_path();
        const intptr_t status = _spawnl(_P_WAIT, self.c_str(), "ostrl115-tests", "--gtest_also_run_disabled_tests",
                                        "--gtest_filter=LibraryFilesFailure.DISABLED_KilledChild", "--gtest_brief=1",
                                        nullptr);
        return static_cast<int>(status);
    }
#endif

    // What the change gives when nothing fails.
    Files clean_result(Change change) {
        restore_baseline(change);
        EXPECT_TRUE(run(change)) << library_error;
        const Files result = files();
        restore_baseline(change);
        return result;
    }
};

// "FILE: reason", the file one of the library's own.
void expect_reason(const std::string& error, const std::string& reason) {
    const size_t colon = error.find(": ");
    ASSERT_NE(colon, std::string::npos) << error;
    const std::string file = error.substr(0, colon);
    EXPECT_TRUE(file == "OSTRL.DAT" || file == "OSTRL.NDX" || file == "apso.dat" || file == "apso.ndx") << error;
    EXPECT_EQ(error.substr(colon + 2), reason) << error;
}

TEST_F(LibraryFilesFailure, EveryFileOperationFailingInTurnLeavesTheLibraryAsItWas) {
    for (const Change change : ALL_CHANGES) {
        SCOPED_TRACE(change_name(change));
        const Files expected = clean_result(change);
        ASSERT_NE(expected, baseline_of(change));
        int failures = 0;
        for (int k = 0;; ++k) {
            SCOPED_TRACE(testing::Message() << "operation " << k + 1 << " fails");
            restore_baseline(change);
            file_fault_after = k;
            const bool done = run(change);
            const bool fired = file_fault_fired;
            clear_file_fault();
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
                EXPECT_EQ(files(), baseline_of(change));
                expect_reason(library_error, std::strerror(EIO));
            }
            EXPECT_TRUE(strays().empty());
            expect_table_describes_files();
            ASSERT_LT(k, 500);
        }
        EXPECT_GE(failures, 7);  // a rename makes seven operations
    }
}

TEST_F(LibraryFilesFailure, AReadOnlyDirectoryRefusesEveryChange) {
    for (const Change change : ALL_CHANGES) {
        SCOPED_TRACE(change_name(change));
        restore_baseline(change);
        if (modes_refuse_writes()) {
            ASSERT_EQ(chmod(dir.string().c_str(), 0555), 0);
        } else {
            // Permissions do not bite for root: the seam plays the directory.
            file_fault_kinds = FILE_CREATE | FILE_RENAME | FILE_REMOVE;
            file_fault_errno = EACCES;
            file_fault_sticky = true;
            file_fault_after = 0;
        }
        EXPECT_FALSE(run(change));
        const std::string error = library_error;
        clear_file_fault();
        ASSERT_EQ(chmod(dir.string().c_str(), 0755), 0);
        // The file that could not be made: the change's first.
        const std::string file = change == Change::rename ? "apso.ndx" : "apso.dat";
        EXPECT_EQ(error, file + ": " + std::strerror(EACCES));
        EXPECT_EQ(files(), baseline_of(change));
        EXPECT_TRUE(strays().empty());
        expect_table_describes_files();
    }
}

TEST_F(LibraryFilesFailure, AFullDiskRefusesEveryChange) {
    for (const Change change : ALL_CHANGES) {
        SCOPED_TRACE(change_name(change));
        restore_baseline(change);
        file_fault_kinds = FILE_WRITE | FILE_SYNC;
        file_fault_errno = ENOSPC;
        file_fault_sticky = true;
        file_fault_after = 0;
        EXPECT_FALSE(run(change));
        clear_file_fault();
        const std::string file = change == Change::rename ? "OSTRL.NDX" : "OSTRL.DAT";
        EXPECT_EQ(library_error, file + ": " + std::strerror(ENOSPC));
        EXPECT_EQ(files(), baseline_of(change));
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
            restore_baseline(change);
            file_fault_after = k;
            file_fault_sticky = true;
            run(change);
            const bool fired = file_fault_fired;
            clear_file_fault();
            if (!fired) break;
            read_back(change, expected, old_ones, new_ones);
            ASSERT_LT(k, 500);
        }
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
            restore_baseline(change);
#ifdef _WIN32
            // No fork: this test program again, told what to change and where
            // to be killed, makes the change in a process of its own.
            const int status = killed_child(change, k);
            if (status == 0) {
                EXPECT_EQ(files(), expected);  // it ran to its end
                break;
            }
            ASSERT_EQ(status, KILLED_STATUS);
#else
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                file_fault_after = k;
                file_fault_hook = [] { raise(SIGKILL); };
                run(change);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (WIFEXITED(status)) {
                EXPECT_EQ(files(), expected);  // it ran to its end
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
#endif
            read_back(change, expected, old_ones, new_ones);
            ASSERT_LT(k, 500);
        }
        EXPECT_GE(old_ones, 4);
        EXPECT_GT(new_ones, 0);
        std::printf("[ report   ] %s: killed at each of %d file operations (%d writes, %d syncs, %d renames): %d old, "
                    "%d new library\n",
                    change_name(change), old_ones + new_ones, operations_of(change, FILE_WRITE),
                    operations_of(change, FILE_SYNC), operations_of(change, FILE_RENAME), old_ones, new_ones);
    }
}

#ifdef _WIN32
// The child of the test above on Windows: run only when it is started so.
TEST_F(LibraryFilesFailure, DISABLED_KilledChild) {
    const char* parent_dir = std::getenv("OSTREL_KILLED_DIR");
    const char* change = std::getenv("OSTREL_KILLED_CHANGE");
    const char* at = std::getenv("OSTREL_KILLED_AT");
    ASSERT_TRUE(parent_dir != nullptr && change != nullptr && at != nullptr);
    fs::remove_all(dir);
    dir = parent_dir;
    locate_library((dir / "ostrl115").string().c_str());
    ASSERT_TRUE(load_index()) << library_error;
    file_fault_after = std::atoi(at);
    // Ended at once, as by a kill: nothing is flushed or cleaned up after.
    file_fault_hook = [] { std::_Exit(KILLED_STATUS); };
    run(static_cast<Change>(std::atoi(change)));
    // Ran to its end: the parent's directory is left as the change left it.
    std::_Exit(0);
}
#endif

// The temporary files a change can leave, made by hand.
TEST_F(LibraryFilesFailure, LoadingFinishesOrUndoesAChangeCutShort) {
    const Files removed = clean_result(Change::remove);
    const Files renamed = clean_result(Change::rename);
    auto cut = [](const Bytes& bytes, size_t drop) { return Bytes(bytes.begin(), bytes.end() - drop); };
    struct Case {
        const char* what;
        Files library;
        std::optional<Bytes> temp_data, temp_index;
        Files expected;
    };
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
    put_files({removed.data, baseline.index});
    write_file(dir / "apso.ndx", *removed.index);
    file_fault_kinds = FILE_RENAME;
    file_fault_sticky = true;
    file_fault_after = 0;
    EXPECT_FALSE(load_index());
    expect_reason(library_error, std::strerror(EIO));
    EXPECT_EQ(table_names(), (std::vector<std::string>{"a", "c", "k", "q", "z"}));
    EXPECT_FALSE(save("new", stream_of(10, 1)));
    clear_file_fault();
    for (int i = 0; i < pattern_count; ++i) {
        ASSERT_TRUE(read_image(pattern_table[i]));
        EXPECT_TRUE(std::equal(image_buffer, image_buffer + pattern_table[i].length,
                               removed.data->begin() + pattern_table[i].offset));
    }
    EXPECT_TRUE(load_index());
    EXPECT_EQ(files(), removed);
    EXPECT_TRUE(strays().empty());
}

}  // namespace
}  // namespace library_test
