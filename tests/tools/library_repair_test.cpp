// SPDX-License-Identifier: MIT
// ostrl115-lib repair on each kind of damage: every image the program shows
// is kept cell for cell (byte for byte where its stream is sound), each one
// left out is named, and the old files stay.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "library/file_faults.h"
#include "tests/support/library_bytes.h"
#include "tests/support/library_files_fixture.h"
#include "tools/library_check.h"
#include "tools/library_tool.h"

namespace {

namespace fs = std::filesystem;
using library_test::Record;

// Builds small libraries of known streams in a temporary directory, damages them, runs the library
// tool's repair in the same process and compares the files it leaves with expected bytes. The
// fixture turns a tool run into its status and two output texts, and reads the index and data file
// back as a map from name to stream. The tests go from single kinds of damage, through a sound
// library and an unreadable one, to a repair stopped at one file operation after another. Files
// must be in place before the tool runs, and a file fault must be cleared before anything else
// touches the directory.
struct ToolOutcome {
    int status;
    std::string out;
    std::string err;
};

class LibraryRepair : public ::testing::Test {
protected:
    fs::path dir;
    // Three different streams, so that a record pointing at the wrong bytes shows up as a mismatch
    // under its name.
    const Bytes one = stream_of_field(field_with({{1, 1}, {2, 1}, {3, 1}}));
    const Bytes two = stream_of_field(field_with({{100, 100}, {101, 101}}));
    const Bytes three = stream_of_field(field_with({{300, 190}}));

    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place; dir is set only
        // once the directory exists.
        char name[] = "/tmp/ostrl-repair-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override {
        // The fault settings are globals that outlast the fixture, so they are reset before the
        // directory is removed and the next test starts.
        clear_file_fault();
        fs::remove_all(dir);
    }

    // Calls the tool as a function rather than a process, which lets the file fault globals act on
    // it and the string streams catch its output. The --dir option goes in front of the test's own
    // arguments.
    ToolOutcome tool(const std::vector<std::string>& arguments) const {
        std::vector<std::string> all = {"--dir", dir.string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::ostringstream out, err;
        const int status = run_library_tool((dir / "ostrl115-lib").string(), all, out, err);
        return {status, out.str(), err.str()};
    }

    std::optional<Bytes> file(const char* name) const { return library_test::read_file(dir / name); }
    // Removing first means that nullopt leaves no file at all, which is how a case without a data
    // file is set up.
    void put(const char* name, const std::optional<Bytes>& bytes) const {
        fs::remove(dir / name);
        if (bytes) write_bytes((dir / name).string(), *bytes);
    }

    // Name to stream, as the library now holds them.
    std::map<std::string, Bytes> images() const {
        // The slices are not checked against the data, so every record must lie inside it. A
        // missing file counts as empty, and of two records with the same name the later one would
        // win.
        std::map<std::string, Bytes> all;
        const Bytes data = file("OSTRL.DAT").value_or(Bytes{});
        for (const Record& record : library_test::parse_index(file("OSTRL.NDX").value_or(Bytes{})))
            all[record.name] = Bytes(data.begin() + record.offset, data.begin() + record.offset + record.length);
        return all;
    }

    static Bytes join(const std::vector<Bytes>& parts) {
        Bytes all;
        for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    // Record lengths are 16 bits wide. Adding 1 to this result gives an int again, hence the casts
    // where such a sum stands inside braces.
    static uint16_t size(const Bytes& bytes) { return static_cast<uint16_t>(bytes.size()); }
};

TEST_F(LibraryRepair, KeepsEveryImageThatReadsWholeAndNamesEachOneLeftOut) {
    const uint32_t at_two = size(one);
    const uint32_t at_three = at_two + size(two);
    const Bytes all = join({one, two, three});
    Bytes odd = join({one, Bytes{0}, two, three});  // "one" recorded one byte longer
    Bytes past_plane;
    for (int i = 0; i < 300; ++i) past_plane.insert(past_plane.end(), {254, 1});
    // What the program shows of it: all 8000 plane bytes 1, every eighth cell live.
    std::vector<uint8_t> every_eighth(FIELD_CELLS, 0);
    for (size_t cell = 0; cell < every_eighth.size(); cell += 8) every_eighth[cell] = 1;
    const Bytes past_plane_remade = stream_of_field(every_eighth);
    const std::vector<Record> sound = {{"one", 0, size(one)}, {"two", at_two, size(two)}, {"three", at_three, size(three)}};
    struct Case {
        const char* what;
        std::optional<Bytes> data;
        Bytes index;
        std::map<std::string, Bytes> kept;
        std::vector<std::string> said;  // lines of the output, in order
    };
    const Case cases[] = {
        {"an odd length whose even part is a whole stream", odd,
         library_test::index_file({{"one", 0, static_cast<uint16_t>(size(one) + 1)},
                                   {"two", at_two + 1, size(two)},
                                   {"three", at_three + 1, size(three)}}),
         {{"one", one}, {"two", two}, {"three", three}},
         {"shortened: record 1 \"one\": its odd length " + std::to_string(size(one) + 1)}},
        {"a record beyond the data file", all,
         library_test::index_file({sound[0], {"far", 900000, 4}, sound[1], sound[2]}),
         {{"one", one}, {"two", two}, {"three", three}},
         {"left out: record 2 \"far\": its stream at offset 900000 of 4 bytes lies beyond the end of OSTRL.DAT"}},
        {"a data file cut inside its last stream", Bytes(all.begin(), all.end() - 1), library_test::index_file(sound),
         {{"one", one}, {"two", two}},
         {"left out: record 3 \"three\": its stream at offset " + std::to_string(at_three)}},
        {"records behind a count too small", all, library_test::index_file(sound, 1),
         {{"one", one}, {"two", two}, {"three", three}}, {}},
        {"a count above its records", all, library_test::index_file(sound, 5),
         {{"one", one}, {"two", two}, {"three", three}}, {"missing: 2 of the 5 records the count names"}},
        {"a stream that decodes past the plane", join({all, past_plane}),
         library_test::index_file({sound[0], sound[1], sound[2], {"over", static_cast<uint32_t>(all.size()), size(past_plane)}}),
         {{"one", one}, {"two", two}, {"three", three}, {"over", past_plane_remade}},
         {"re-encoded: record 4 \"over\": the stream decodes past the plane"}},
        {"no data file", std::nullopt, library_test::index_file({sound[0], {"empty", 0, 0}}), {{"empty", {}}},
         {"left out: record 1 \"one\": there is no OSTRL.DAT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        put("OSTRL.DAT", c.data);
        put("OSTRL.NDX", c.index);
        ASSERT_FALSE(check_library_files(dir).findings.empty());
        const ToolOutcome run = tool({"repair"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        size_t from = 0;
        for (const std::string& line : c.said) {
            const size_t at = run.out.find(line, from);
            EXPECT_NE(at, std::string::npos) << line << "\nin\n" << run.out;
            from = at == std::string::npos ? from : at;
        }
        EXPECT_NE(run.out.find("Repaired the library in " + dir.string() + ": " + std::to_string(c.kept.size())),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(images(), c.kept);
        EXPECT_TRUE(check_library_files(dir).findings.empty()) << check_library_files(dir).findings.front();
        EXPECT_EQ(file("OSTRL.NDX.before-repair"), c.index);
        EXPECT_EQ(file("OSTRL.DAT.before-repair"), c.data);
        EXPECT_FALSE(fs::exists(dir / "apso.dat"));
        EXPECT_FALSE(fs::exists(dir / "apso.ndx"));
        // Sound now: a change goes through again.
        EXPECT_EQ(tool({"rename", c.kept.begin()->first, "renamed"}).status, 0);
    }
}

TEST_F(LibraryRepair, ASoundLibraryIsLeftAloneAndAnEarlierRepairsFilesAreNeverOverwritten) {
    write_library(dir.string(), {{"one", one}, {"two", two}});
    const Bytes index = *file("OSTRL.NDX");
    const ToolOutcome sound = tool({"repair"});
    EXPECT_EQ(sound.status, 0);
    EXPECT_NE(sound.out.find("is sound; nothing was changed"), std::string::npos) << sound.out;
    EXPECT_FALSE(fs::exists(dir / "OSTRL.NDX.before-repair"));

    Bytes damaged = index;
    // The 2 steps over the count, the 18 reaches the low byte of the first record's length.
    // Setting bit 0 of an even length adds one.
    damaged[2 + 18] |= 1;  // "one" of odd length: its last byte is "two"'s first
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        put("OSTRL.NDX", damaged);
        // Read anew each round, because the second repair sets aside the data file that the first
        // one wrote.
        const Bytes data = *file("OSTRL.DAT");
        ASSERT_EQ(tool({"repair"}).status, 0);
        const std::string suffix = round == 1 ? "" : "-2";
        EXPECT_EQ(file(("OSTRL.NDX.before-repair" + suffix).c_str()), damaged);
        EXPECT_EQ(file(("OSTRL.DAT.before-repair" + suffix).c_str()), data);
    }
    EXPECT_EQ(images(), (std::map<std::string, Bytes>{{"one", one}, {"two", two}}));
}

TEST_F(LibraryRepair, WhatCannotBeReadIsNotRepairedAndNothingChanges) {
    put("OSTRL.DAT", one);
    fs::create_directory(dir / "OSTRL.NDX");
    const ToolOutcome run = tool({"repair"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ostrl115-lib: the library in " + dir.string() +
                           " cannot be read (OSTRL.NDX: is a directory, not a file); nothing was changed\n");
    EXPECT_TRUE(fs::is_directory(dir / "OSTRL.NDX"));
    EXPECT_EQ(file("OSTRL.DAT"), one);
    EXPECT_FALSE(fs::exists(dir / "OSTRL.DAT.before-repair"));
}

// The new library comes through the same change as every other: stopped at
// any file operation, the library is the damaged one or the repaired one.
TEST_F(LibraryRepair, StoppedAtAnyFileOperationLeavesTheOldOrTheRepairedLibrary) {
    const Bytes odd_data = join({one, Bytes{0}, two});
    const Bytes odd_index = library_test::index_file(
        {{"one", 0, static_cast<uint16_t>(size(one) + 1)}, {"two", static_cast<uint32_t>(size(one) + 1), size(two)}});
    int old_ones = 0;
    int new_ones = 0;
    for (int after = 0;; ++after) {
        SCOPED_TRACE(after);
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        put("OSTRL.DAT", odd_data);
        put("OSTRL.NDX", odd_index);
        file_fault_after = after;
        file_fault_sticky = true;
        const ToolOutcome run = tool({"repair"});
        const bool fired = file_fault_fired;
        clear_file_fault();
        if (!fired) {
            EXPECT_EQ(run.status, 0) << run.err;
            break;
        }
        // The old files kept so far are whole, all under one suffix.
        std::string suffix;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            const size_t at = name.find(".before-repair");
            if (at == std::string::npos || name.find(".partial") != std::string::npos) continue;
            const std::string original = name.substr(0, at);
            EXPECT_EQ(file(name.c_str()), original == "OSTRL.DAT" ? odd_data : odd_index) << name;
            if (suffix.empty()) suffix = name.substr(at);
            EXPECT_EQ(name.substr(at), suffix);
        }
        // What the next use finds, once it has finished or undone the change.
        tool({"list"});
        if (file("OSTRL.NDX") == odd_index && file("OSTRL.DAT") == odd_data)
            ++old_ones;
        else if (images() == std::map<std::string, Bytes>{{"one", one}, {"two", two}})
            ++new_ones;
        else
            ADD_FAILURE() << "neither the old nor the repaired library";
        ASSERT_LT(after, 200);
    }
    EXPECT_GT(old_ones, 0);
    EXPECT_GT(new_ones, 0);
    std::printf("[ report   ] repair: stopped at each of %d file operations: %d old, %d repaired library\n",
                old_ones + new_ones, old_ones, new_ones);
}

#ifndef _WIN32
// Resource limits of a child process are POSIX's; Windows has neither.

// Runs fn in a child process under a resource limit; its exit status, or
// -signal when a signal ended it.
template <typename Fn>
int limited(int resource, rlim_t limit, Fn fn) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // as the tool's main() does
        const rlimit bound{limit, limit};
        if (setrlimit(resource, &bound) != 0) _exit(99);
        _exit(fn());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A file-size limit below the size of the data file: no backup can be made
// whole, so none is left, the library stays as it was, the message names
// the real cause, and the next repair writes its backups under the plain
// names.
TEST_F(LibraryRepair, ARepairThatCannotKeepTheOldFilesWholeLeavesNoneAndSaysWhy) {
    Bytes data = join({one, two, three});
    while (data.size() < 9000) data.insert(data.end(), one.begin(), one.end());
    const Bytes index = library_test::index_file({{"one", 0, size(one)}});  // the rest is bytes of no image
    put("OSTRL.DAT", data);
    put("OSTRL.NDX", index);
    const fs::path err_file = dir / "err.txt";
    const int status = limited(RLIMIT_FSIZE, 4096, [&] {
        const ToolOutcome run = tool({"repair"});
        std::FILE* out = std::fopen(err_file.string().c_str(), "w");
        if (out != nullptr) {
            std::fputs(run.err.c_str(), out);
            std::fclose(out);
        }
        return run.status;
    });
    EXPECT_EQ(status, 1);
    const Bytes said = library_test::read_file(err_file).value_or(Bytes{});
    const std::string err(said.begin(), said.end());
    EXPECT_NE(err.find(std::strerror(EFBIG)), std::string::npos) << err;
    EXPECT_NE(err.find("nothing was changed"), std::string::npos) << err;
    fs::remove(err_file);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("before-repair"), std::string::npos) << entry.path();
    EXPECT_EQ(file("OSTRL.DAT"), data);
    EXPECT_EQ(file("OSTRL.NDX"), index);

    const ToolOutcome run = tool({"repair"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(file("OSTRL.DAT.before-repair"), data);
    EXPECT_EQ(file("OSTRL.NDX.before-repair"), index);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__has_feature)
#define OSTREL_ADDRESS_LIMIT_TESTABLE 1
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define OSTREL_ADDRESS_LIMIT_TESTABLE 1
#endif
#endif

// A data file of 2 GiB (its streams at its start, the rest bytes of no
// image) is checked under an address-space limit far below its size, and
// one of 320 MiB repaired under a limit of 128 MiB more than the process
// holds: both read it a stream at a time, and the backup a piece at a time.
TEST_F(LibraryRepair, CheckAndRepairReadAnyDataFileInLittleMemory) {
#ifndef OSTREL_ADDRESS_LIMIT_TESTABLE
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
    put("OSTRL.DAT", join({one, two}));
    put("OSTRL.NDX", library_test::index_file({{"one", 0, size(one)}, {"two", size(one), size(two)}}));
    fs::resize_file(dir / "OSTRL.DAT", uint64_t{2} << 30);
    // What the process has mapped already, and 256 MiB more.
    rlimit now{};
    getrlimit(RLIMIT_AS, &now);
    std::FILE* maps = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    ASSERT_NE(maps, nullptr);
    ASSERT_EQ(std::fscanf(maps, "%lu", &pages), 1);
    std::fclose(maps);
    const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{128} << 20);
    EXPECT_EQ(limited(RLIMIT_AS, limit, [&] { return tool({"check"}).status; }), 1);
    fs::resize_file(dir / "OSTRL.DAT", uint64_t{320} << 20);
    EXPECT_EQ(limited(RLIMIT_AS, limit, [&] { return tool({"repair"}).status; }), 0);
    EXPECT_EQ(images(), (std::map<std::string, Bytes>{{"one", one}, {"two", two}}));
    EXPECT_EQ(fs::file_size(dir / "OSTRL.DAT.before-repair"), uint64_t{320} << 20);
#endif
}

#endif  // _WIN32

}  // namespace
