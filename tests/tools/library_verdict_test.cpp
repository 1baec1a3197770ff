// SPDX-License-Identifier: MIT
// One verdict on every kind of damage, shared by the program's load and its
// changes, the tool's check and its repair: a library is sound, damaged or
// cannot be read alike for all of them; what is not sound refuses every
// change; and a repair keeps every image the program would restore, cell for
// cell.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "library/packing.h"
#include "tests/support/library_bytes.h"
#include "tests/support/library_files_fixture.h"
#include "tools/library_check.h"
#include "tools/library_tool.h"

namespace library_test {
namespace {

// Lays out one library after another, sound or harmed in a single way, and puts them through the
// program's load, the tool's check, attempted changes and the tool's repair. The expected outcome
// in the case table settles what all of these must answer. The fixture gives the decoder a bit
// plane of its own, so images can be compared by their cells and not by their stored bytes.
// Program and tool run in one process and share global state such as the table and the error text,
// so the order of loads, snapshots and tool runs matters.
enum class Verdict { SOUND, DAMAGED, UNREADABLE };

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Points the global squish_b at a buffer owned by the fixture, because decode_runs has no
// parameter for its target and plane_of reads the result from there.
class LibraryVerdict : public LibraryFilesTest {
protected:
    Bytes plane_buffer = Bytes(SQUISH_B_BYTES, 0);
    uint8_t* saved_squish_b = nullptr;

    // The base fixture is set up first and torn down last. The old pointer goes back in TearDown,
    // before plane_buffer is destroyed, so the global does not outlive the memory it points to.
    void SetUp() override {
        LibraryFilesTest::SetUp();
        saved_squish_b = squish_b;
        squish_b = plane_buffer.data();
    }
    void TearDown() override {
        squish_b = saved_squish_b;
        LibraryFilesTest::TearDown();
    }

    // Puts --dir before the caller's arguments, so a test names only the command and its operands,
    // and catches both output streams as text.
    ToolRun tool(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"--dir", dir.string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::ostringstream out, err;
        const int status = run_library_tool((dir / "ostrl115-lib").string(), all, out, err);
        // The tool's commands find the library in the same directory; the
        // program's buffers are the fixture's again.
        locate_library((dir / "ostrl115").string().c_str());
        return {status, out.str(), err.str()};
    }

    // The bit plane the program restores from a stream.
    Bytes plane_of(const Bytes& stream) {
        // The copy has no bounds check, so the stream must fit in image_buffer. decode_runs is
        // told only the length and takes the bytes from that buffer.
        std::copy(stream.begin(), stream.end(), image_buffer);
        decode_runs(static_cast<uint16_t>(stream.size()));
        // Only the first PLANE_BYTES bytes count as the image, whatever else the larger working
        // buffer holds.
        return Bytes(squish_b, squish_b + PLANE_BYTES);
    }

    // Name to plane of every image the program loads into its table now.
    std::map<std::string, Bytes> restored() {
        std::map<std::string, Bytes> planes;
        for (int i = 0; i < pattern_count; ++i) {
            const PatternEntry entry = pattern_table[i];
            // An entry of length 0 has nothing to read, so read_image is skipped and its plane is
            // what an empty stream decodes to.
            EXPECT_TRUE(entry.length == 0 || read_image(entry)) << library_error;
            // The stream is copied out of image_buffer first, since plane_of writes into that same
            // buffer. The map holds one plane per name, so the cases use distinct names.
            planes[name_of(entry)] = plane_of(Bytes(image_buffer, image_buffer + entry.length));
        }
        return planes;
    }

    std::vector<std::string> directory_names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            // Windows' lock of the library is a file beside it.
            if (name != "OSTRL.LCK") names.push_back(name);
        }
        // A directory iterator promises no order, so two listings can be compared only once
        // sorted.
        std::sort(names.begin(), names.end());
        return names;
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

Bytes join(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Lengths in a record are 16 bits wide. A longer stream would wrap without notice, so use this for
// streams below 65536 bytes.
uint16_t size16(const Bytes& bytes) { return static_cast<uint16_t>(bytes.size()); }

TEST_F(LibraryVerdict, EveryPartJudgesEachKindOfDamageAlike) {
    const Bytes acorn = stream_of_field(field_with({{10, 10}, {12, 11}, {9, 12}, {10, 12}, {13, 12}, {14, 12}, {15, 12}}));
    const Bytes caterer = stream_of_field(field_with({{200, 100}, {201, 100}, {202, 101}}));
    const Bytes diehard = stream_of_field(field_with({{50, 150}, {51, 150}, {51, 151}}));
    // Offsets are running sums of the stream sizes, so the three streams touch with neither gap
    // nor overlap. The damaged cases start from this layout and break one thing.
    const uint32_t at_caterer = size16(acorn);
    const uint32_t at_diehard = at_caterer + size16(caterer);
    const Bytes data = join({acorn, caterer, diehard});
    const std::vector<Record> sound = {
        {"Acorn", 0, size16(acorn)}, {"Caterer", at_caterer, size16(caterer)}, {"Diehard", at_diehard, size16(diehard)}};

    // Acorn's trailing zero pair of count 254 made 255: one bit, the same cells.
    Bytes acorn_255 = acorn;
    acorn_255.insert(acorn_255.end(), {254, 0});
    // The added pair's count is its first byte. If acorn has n bytes, the copy now has n + 2, and
    // size - 2 = n is where that count stands.
    acorn_255[acorn_255.size() - 2] = 255;
    Bytes past_plane;
    // Forty pairs whose counts add up to 40 * 254 = 10160, which carries the stream beyond the
    // plane. The value is not zero, so the excess holds live cells and not just padding.
    for (int i = 0; i < 40; ++i) past_plane.insert(past_plane.end(), {254, 0x11});
    // Puts one more stream directly behind the sound data, with its record starting at
    // data.size(). The layout stays gapless, so the stream's own content is the only thing wrong.
    const auto with_last = [&](const Bytes& stream, const char* name) {
        std::vector<Record> records = sound;
        records.push_back({name, static_cast<uint32_t>(data.size()), size16(stream)});
        return Files{join({data, stream}), index_file(records)};
    };
    const auto stray_index = [&](const Bytes& bytes) {
        // The inner closure captures bytes by value because it is kept in a Case and runs long
        // after the parameter is gone.
        return [this, bytes] { write_file(dir / "apso.ndx", bytes); };
    };

    struct Case {
        const char* what;
        Files files;
        std::function<void()> also;  // what else stands in the directory
        Verdict verdict;
        // Names are expected in sorted order, not record order: Acorn255 is the last record but
        // stands second here.
        std::vector<std::string> table;  // what the program loads
        const char* said;                // part of library_error
    };
    const std::vector<std::string> three = {"Acorn", "Caterer", "Diehard"};
    // The offsets carry the damage. A start at at_caterer - 2 makes Caterer share Acorn's last two
    // bytes, while + 2 steps over two inserted zero bytes. The second argument of index_file sets
    // the count apart from the records: 5 over three records ends early, and 2 leaves Diehard
    // behind the count and out of the table. An index without data is damaged, but data without an
    // index is sound.
    std::vector<Case> cases = {
        {"sound", {data, index_file(sound)}, {}, Verdict::SOUND, three, ""},
        {"a record sharing another's stream",
         {data, index_file({sound[0], sound[1], sound[2], {"Dup", at_caterer, size16(caterer)}})}, {},
         Verdict::DAMAGED, {"Acorn", "Caterer", "Diehard", "Dup"}, "shares bytes"},
        {"streams that overlap in part",
         {data, index_file({sound[0], {"Caterer", at_caterer - 2, size16(caterer)}, sound[2]})}, {},
         Verdict::DAMAGED, three, "shares bytes"},
        {"a gap between streams", {join({acorn, Bytes{0, 0}, caterer}),
                                   index_file({sound[0], {"Caterer", at_caterer + 2, size16(caterer)}})},
         {}, Verdict::DAMAGED, {"Acorn", "Caterer"}, "2 bytes between streams"},
        {"bytes behind the last stream", {join({data, Bytes{1, 1, 1}}), index_file(sound)}, {}, Verdict::DAMAGED,
         three, "3 bytes behind the last stream"},
        {"a pair of count 255", with_last(acorn_255, "Acorn255"), {}, Verdict::DAMAGED,
         {"Acorn", "Acorn255", "Caterer", "Diehard"}, "run of 255"},
        {"a stream decoding past the plane", with_last(join({Bytes{254, 0}, past_plane}), "Over"), {},
         Verdict::DAMAGED, {"Acorn", "Caterer", "Diehard", "Over"}, "past the plane"},
        {"a record of odd length", {join({data, Bytes{0}}), index_file({sound[0], sound[1], sound[2],
                                                                        {"Odd", static_cast<uint32_t>(data.size()), 1}})},
         {}, Verdict::DAMAGED, three, "1 of 4 images is damaged"},
        {"a record beyond the data file", {data, index_file({sound[0], sound[1], sound[2], {"Far", 90000, 4}})}, {},
         Verdict::DAMAGED, three, "1 of 4 images is damaged"},
        {"an empty record past the data file", {data, index_file({sound[0], sound[1], sound[2], {"Nowhere", 90000, 0}})},
         {}, Verdict::DAMAGED, three, "1 of 4 images is damaged"},
        {"a count above the records", {data, index_file(sound, 5)}, {}, Verdict::DAMAGED, three, "ends after 3"},
        {"records behind the count", {data, index_file(sound, 2)}, {}, Verdict::DAMAGED, {"Acorn", "Caterer"},
         "behind the 2 images"},
        {"no data file", {std::nullopt, index_file(sound)}, {}, Verdict::DAMAGED, {}, "no OSTRL.DAT"},
        {"a data file and no index", {data, std::nullopt}, {}, Verdict::SOUND, {}, ""},
        {"a leftover index of no streams beside a data file that holds some", {data, index_file(sound)},
         stray_index(Bytes{0, 0}), Verdict::DAMAGED, three, "apso.ndx"},
        {"a leftover index whose stream lies past the data file", {data, index_file(sound)},
         stray_index(index_file({{"Far", 0, static_cast<uint16_t>(data.size() + 2)}})), Verdict::DAMAGED, three,
         "apso.ndx"},
        {"a leftover index that cannot be read", {data, index_file(sound)},
         [this] { fs::create_directory(dir / "apso.ndx"); }, Verdict::UNREADABLE, three, "apso.ndx"},
#ifndef _WIN32  // symbolic links need a privilege on Windows
        {"an index linked to nothing", {data, std::nullopt},
         [this] { fs::create_symlink(dir / "missing" / "OSTRL.NDX", index_path()); }, Verdict::UNREADABLE, {},
         "OSTRL.NDX: a link to nothing"},
        {"a data file linked to nothing", {std::nullopt, index_file(sound)},
         [this] { fs::create_symlink(dir / "missing" / "OSTRL.DAT", data_path()); }, Verdict::UNREADABLE, {},
         "OSTRL.DAT: a link to nothing"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_files(c.files);
        // Runs after the files are in place. The symlink cases leave out the file whose path the
        // link takes, because create_symlink fails on a path that exists.
        if (c.also) c.also();
        const std::vector<std::string> names_before = directory_names();
        // Taken once the damage is complete and before anything reads it, so whatever differs
        // later was done by the code under test.
        const Files before = files();

        // The program's load.
        std::memset(pattern_table, 0, sizeof pattern_table);
        // Two values tell the three verdicts apart: sound is true with library_damaged clear,
        // damaged is false with it set, and unreadable is false with it clear. The table was
        // zeroed so that an entry of the previous case cannot pass for one loaded now.
        const bool loaded = load_index();
        EXPECT_EQ(loaded, c.verdict == Verdict::SOUND) << library_error;
        EXPECT_EQ(library_damaged, c.verdict == Verdict::DAMAGED) << library_error;
        EXPECT_TRUE(contains(library_error, c.said)) << library_error;
        EXPECT_EQ(table_names(), c.table);
        // Taken even when the load reports failure, since the table can still hold readable
        // images. These planes are what the repair is measured against.
        const std::map<std::string, Bytes> shown = restored();
        EXPECT_EQ(directory_names(), names_before);

        // The tool's check.
        const ToolRun check = tool({"check"});
        // Damaged and unreadable both exit with 1, so only the printed text separates them.
        EXPECT_EQ(check.status, c.verdict == Verdict::SOUND ? 0 : 1) << check.out << check.err;
        if (c.verdict == Verdict::UNREADABLE) {
            EXPECT_TRUE(contains(check.out, "cannot be read")) << check.out;
        }
        EXPECT_EQ(directory_names(), names_before);

        // Every change, in the program and in the tool.
        if (c.verdict != Verdict::SOUND) {
            // The tool has used the same globals since the first load, so the program's state is
            // built again. The result was already checked above.
            load_index();
            const Bytes added = stream_of(4, 2);
            // append_image and replace_image receive only a length, so the new stream has to be in
            // image_buffer before the call.
            std::copy(added.begin(), added.end(), image_buffer);
            EXPECT_FALSE(append_image("added", size16(added)));
            EXPECT_TRUE(contains(library_error, c.said)) << library_error;
            // With no data file or a dangling link the table is empty, and index 0 would name no
            // image.
            if (pattern_count > 0) {
                EXPECT_FALSE(replace_image(0, "over", size16(added)));
                EXPECT_FALSE(delete_image(0));
                EXPECT_FALSE(rename_image(0, "renamed"));
            }
            EXPECT_EQ(tool({"delete", "Caterer"}).status, 1);
            EXPECT_EQ(tool({"rename", "Diehard", "Other"}).status, 1);
            // Compared once after all the refused changes, so a write by any one of them shows
            // here.
            EXPECT_EQ(files(), before);
            EXPECT_EQ(directory_names(), names_before);
        }

        // The repair keeps every image the program restores, cell for cell.
        const ToolRun repair = tool({"repair"});
        if (c.verdict == Verdict::UNREADABLE) {
            EXPECT_EQ(repair.status, 1);
            EXPECT_TRUE(contains(repair.err, "cannot be read")) << repair.err;
            EXPECT_EQ(files(), before);
            // A refused repair leaves no new library to compare, so the remaining steps do not
            // apply.
            continue;
        }
        EXPECT_EQ(repair.status, 0) << repair.err;
        // The second tool run sits in the failure message and is evaluated only if the expectation
        // fails.
        EXPECT_EQ(tool({"check"}).status, 0) << tool({"check"}).out;
        EXPECT_TRUE(load_index()) << library_error;
        const std::map<std::string, Bytes> after = restored();
        // Goes through the images shown before, not those found after: a repair may bring back
        // more, but it may not lose or alter one.
        for (const auto& [name, plane] : shown) {
            SCOPED_TRACE(name);
            EXPECT_EQ(after.count(name), 1u) << repair.out;
            // The count is tested first because at() throws for an absent name. A plain truth test
            // also keeps whole planes out of the failure output.
            EXPECT_TRUE(after.count(name) == 1 && after.at(name) == plane);
        }
    }
}

}  // namespace
}  // namespace library_test
