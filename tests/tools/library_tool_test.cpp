// SPDX-License-Identifier: MIT
// ostrl115-lib run in-process on private library directories. Expected
// library bytes come from tests/library_bytes.h, which packs fields and lays
// out both files on its own, not through the program's library code.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "library/library_files.h"
#include "tests/support/gzip_bytes.h"
#include "tests/support/library_bytes.h"
#include "tests/support/library_files_fixture.h"
#include "tests/support/png_reader.h"
#include "tools/library_tool.h"
#include "tools/name_characters.h"
#include "tools/pattern_formats.h"

namespace {

namespace fs = std::filesystem;
using Cells = std::vector<std::pair<int, int>>;
using Snapshot = std::map<std::string, Bytes>;

// A 3 x 3 pattern without a position line, so a plain import centres it: (320 - 3) / 2 = 158 and
// (200 - 3) / 2 = 98. That is why moved(GLIDER, 158, 98) turns up in so many expectations.
const char* const GLIDER_RLE = "#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n";
// The live cells of GLIDER_RLE as x, y pairs with the origin at the top left and y growing
// downward. They are listed row by row, which is not the order pairs sort in, so comparisons of
// cell lists go through sorted().
const Cells GLIDER = {{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};

// Shifts without wrapping or clipping: the caller has to pick an offset that keeps the result on
// the 320 x 200 field. For example {1, 0} moved by 158, 98 becomes {159, 98}.
Cells moved(const Cells& cells, int dx, int dy) {
    Cells out;
    for (const auto& [x, y] : cells) out.emplace_back(x + dx, y + dy);
    return out;
}

Bytes stream_with(const Cells& cells) { return stream_of_field(field_with(cells)); }

// What one run gave back. Output and error text are kept apart so that a test can demand an empty
// out on failure and an empty err on success.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Gives every test its own temporary tree. Pattern files and tool output go into a sibling of the
// library directory, not into it, so a snapshot of dir shows changes to the library alone.
class LibraryToolTest : public ::testing::Test {
protected:
    fs::path base;
    fs::path dir;    // the library, and where the tool is taken to live
    fs::path files;  // pattern files and what the tool writes, beside it

    void SetUp() override {
        // Has to be a writable array, not a pointer to a literal: mkdtemp replaces the X
        // characters in place with the name it made.
        char pattern[] = "/tmp/ostrl-tool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        dir = base / "lib";
        files = base / "files";
        fs::create_directory(dir);
        fs::create_directory(files);
    }

    // The tool runs inside the test process, so what it leaves in the program's globals would
    // outlive the test. Besides the files, the pattern table and its count are therefore cleared
    // and the library location is reset.
    void TearDown() override {
        fs::remove_all(base);
        std::memset(pattern_table, 0, sizeof pattern_table);
        pattern_count = 0;
        locate_library(nullptr);
    }

    // The program path handed over need not exist; it tells the tool which directory it lives in,
    // and the library is looked for there unless the arguments hold --dir. Streams are made anew
    // for each call, so the output of successive runs does not mix. The standard input matters to
    // an import of "-".
    ToolRun tool(const std::vector<std::string>& arguments, const std::string& standard_input = "") const {
        std::istringstream in(standard_input);
        std::ostringstream out;
        std::ostringstream err;
        const int status = run_library_tool((dir / "ostrl115-lib").string(), arguments, in, out, err);
        return {status, out.str(), err.str()};
    }

    // The names stand in the order of the index records, not sorted, so a comparison with a list
    // also checks where a new record was put. The bytes are those of the library's code page, not
    // UTF-8.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const library_test::Record& record : records()) all.push_back(record.name);
        return all;
    }

    // Builds the path and creates nothing, so it also serves for files that are meant to be
    // missing.
    std::string file(const std::string& name) const { return (files / name).string(); }

    // Binary mode keeps line ends and compressed bytes as given. The stream is a temporary that is
    // closed at the end of its statement, so the text is on disk before the path is returned. A
    // second call with the same name replaces the text.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(files / name, std::ios::binary) << text;
        return file(name);
    }

    // Every file of a directory with its bytes.
    static Snapshot snapshot(const fs::path& directory) {
        // Keys are paths relative to the directory, which lets snapshots of two different
        // directories be compared. Lock files are left out, since one left by a run is no change
        // to the library. Anything but a regular file counts as empty bytes and is not opened;
        // reading a pipe that nobody writes to would hang the test.
        Snapshot all;
        for (const auto& entry : fs::recursive_directory_iterator(directory))
            if (!library_test::is_lock_file(entry.path().filename().string()))
                all[fs::relative(entry.path(), directory).string()] =
                    entry.is_regular_file() ? read_bytes(entry.path().string()) : Bytes{};
        return all;
    }

    // Reads the index from disk again at each call, so the result shows the state after the latest
    // run. Parsing is done by the test's own helper, not by the program.
    std::vector<library_test::Record> records() const {
        return library_test::parse_index(read_bytes((dir / "OSTRL.NDX").string()));
    }

    // The stream of the image of that name, as the two files hold it.
    Bytes stream_named(const std::string& name) const {
        // Cuts the stream out by the offset and length of the first record with that name. An
        // unknown name is reported as a failure and gives empty bytes, so the calling test goes on
        // to its next check.
        const Bytes data = read_bytes((dir / "OSTRL.DAT").string());
        for (const library_test::Record& record : records())
            if (record.name == name)
                return Bytes(data.begin() + record.offset, data.begin() + record.offset + record.length);
        ADD_FAILURE() << "no record named " << name;
        return {};
    }

    // The field of an exported RLE file: its cells where its position line puts them.
    Cells exported_cells(const std::string& rle) const {
        // Uses the tool's own RLE reader, so an error shared by reader and writer could cancel out
        // here. The comparisons of stream bytes in the tests are what tie the cells to an
        // independent result.
        Pattern pattern;
        std::string error;
        EXPECT_TRUE(parse_rle(rle, "export", pattern, error)) << error;
        // An export must carry its position on the field; without it the offset added next would
        // have no meaning.
        EXPECT_TRUE(pattern.on_field);
        Cells cells = moved(pattern.cells, pattern.field_x, pattern.field_y);
        std::sort(cells.begin(), cells.end());
        return cells;
    }
};

// Works on a copy, so constant lists can be passed. Pairs compare by x first and then by y: the
// glider comes out as {0,2}, {1,0}, {1,2}, {2,1}, {2,2}.
Cells sorted(Cells cells) {
    std::sort(cells.begin(), cells.end());
    return cells;
}

// One line on stderr, naming the fault.
void expect_one_line(const std::string& err, const std::string& part) {
    // Counting line ends demands that the message ends with one and has no other inside, so a line
    // end within a quoted argument has to be escaped by the tool. The part may stand anywhere in
    // the line, which leaves room for the temporary path in front.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(part), std::string::npos) << err;
}

using LibraryToolImport = LibraryToolTest;

// Each case imports one pattern into an empty library, compares the data file with the expected
// stream and the record with the expected name, then exports that name and compares the cells
// again. Position and naming are thus checked on the way in and on the way out.
TEST_F(LibraryToolImport, StoresThePatternWhereAskedAndExportsTheSameCells) {
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        std::vector<std::string> options;
        std::string name;
        Cells cells;  // on the field
    };
    // The position given by --at is that of the pattern's top left corner, not of its origin: the
    // Life 1.06 cells start at -1,-1, and with --at 317,197 the cell "0 -1" lands on 318,197. In
    // field.rle, 5$6bo puts the first live cell at 6,5, which is {1, 0} moved by 5, 5. With
    // --centre the 3 x 3 box of its live cells is centred instead of the 320 x 200 box of its
    // header.
    const Case cases[] = {
        {"RLE, centred, named by its #N line", "glider.rle", GLIDER_RLE, {}, "Glider", moved(GLIDER, 158, 98)},
        {"plaintext at the top left, named by !Name:", "glider.cells", "!Name: Plain glider\n.O.\n..O\nOOO\n",
         {"--at", "0,0"}, "Plain glider", GLIDER},
        {"Life 1.06 in the far corner, named by its file", "corner glider.lif",
         "#Life 1.06\n0 -1\n1 0\n-1 1\n0 1\n1 1\n", {"--at", "317,197"}, "corner glider", moved(GLIDER, 317, 197)},
        {"a long #N name cut to 13 characters", "gun.rle", "#N Gosper glider gun\no!\n", {}, "Gosper glider",
         {{159, 99}}},
        {"--name before the file's name", "glider.rle", GLIDER_RLE, {"--name", "mine", "--centre"}, "mine",
         moved(GLIDER, 158, 98)},
        {"an RLE of this field where it says", "field.rle",
         "#CXRLE Pos=-160,-100\nx = 320, y = 200, rule = B3/S23:T320,200+1\n5$6bo$7bo$5b3o!\n", {}, "field",
         moved(GLIDER, 5, 5)},
        {"an RLE of this field, centred when asked", "field.rle",
         "#CXRLE Pos=-160,-100\nx = 320, y = 200, rule = B3/S23:T320,200+1\n5$6bo$7bo$5b3o!\n", {"--centre"},
         "field", moved(GLIDER, 158, 98)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory per case: several cases import the same file, and a leftover image
        // would add a suffix to the name or a second record to the index.
        fs::remove_all(dir);
        fs::create_directory(dir);
        std::vector<std::string> arguments = {"import", write(c.file, c.text)};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun imported = tool(arguments);
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(imported.err, "");
        // The whole file is compared, so the single stream must start at offset 0 with nothing
        // behind it.
        EXPECT_EQ(read_bytes((dir / "OSTRL.DAT").string()), stream_with(c.cells));
        // Stops the test if the count is wrong, because the next line reads the first record.
        ASSERT_EQ(records().size(), 1u);
        EXPECT_EQ(records()[0].name, c.name);

        // Without -o the RLE text goes to standard output, from where it is parsed.
        const ToolRun exported = tool({"export", c.name});
        ASSERT_EQ(exported.status, 0) << exported.err;
        EXPECT_EQ(exported_cells(exported.out), sorted(c.cells));
    }
}

TEST_F(LibraryToolImport, ExportThenImportGivesTheSameStreamBytes) {
    // A fixed seed and the bare engine, whose sequence the C++ standard lays down, give the same
    // soup on every platform. A distribution object could differ between standard libraries. About
    // a third of the 120 x 80 cells come alive.
    std::mt19937 random(11);
    Cells soup;
    for (int y = 60; y < 140; ++y)
        for (int x = 100; x < 220; ++x)
            if (random() % 3 == 0) soup.emplace_back(x, y);
    // Across the seams of the ring: the end of a row and the last row.
    const Cells seams = {{319, 10}, {0, 11}, {1, 11}, {5, 199}, {5, 0}, {0, 0}, {319, 199}};
    // The extremes: all 64000 cells alive, and below it an image with none. The empty image has to
    // come back from its own export, although a pattern file with dead cells only is refused in
    // the test of bad input.
    Cells full;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) full.emplace_back(x, y);
    const std::vector<HandImage> images = {
        {"soup", stream_with(soup)}, {"seams", stream_with(seams)}, {"full", stream_with(full)}, {"empty", stream_with({})}};
    write_library(dir.string(), images);
    for (const HandImage& image : images) {
        SCOPED_TRACE(image.name);
        const std::string rle = file(image.name + ".rle");
        ASSERT_EQ(tool({"export", image.name, "-o", rle}).status, 0);
        // The longest of the new names, such as "seams again", have 11 characters. They stay below
        // the limit of 13 and are not cut, so stream_named finds them under the full name.
        const ToolRun imported = tool({"import", rle, "--name", image.name + " again"});
        ASSERT_EQ(imported.status, 0) << imported.err;
        // Comparing bytes is stricter than comparing cells: the import must encode the field
        // exactly as the original stream did.
        EXPECT_EQ(stream_named(image.name + " again"), image.stream);
    }
}

// A name keeps every byte through export and import, blanks at its ends
// too, so the export of an image imported beside it is taken for the same
// name and gets a suffix.
TEST_F(LibraryToolImport, NamesComeBackFromTheirExportExactlyBlanksIncluded) {
    struct Case {
        const char* what;
        std::string name;    // in the library (code page 437)
        std::string beside;  // the name the import beside it takes
    };
    // A suffix has to fit into the 13 bytes of a name. "twelve chars " fills all 13, so it is cut
    // to the 11 bytes "twelve char" before ~2 is added; the other names are short enough to keep
    // every byte in front of the suffix. The byte FF is the no-break space of code page 437.
    const Case cases[] = {
        {"a blank in front", " lead", " lead~2"},
        {"a blank behind", "trail ", "trail ~2"},
        {"blanks at both ends", "  both  ", "  both  ~2"},
        {"blanks alone", "   ", "   ~2"},
        {"inner blanks", "a  b", "a  b~2"},
        {"a no-break space behind", "nbsp\xFF", "nbsp\xFF~2"},
        {"thirteen bytes, a blank last", "twelve chars ", "twelve char~2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directory(dir);
        write_library(dir.string(), {{c.name, stream_with({{1, 1}, {2, 1}})}});
        const std::string rle = file("exported.rle");
        // Arguments of the tool are UTF-8 while the index holds code page 437, so the name is
        // converted for the command line. The checks on names() compare the raw bytes.
        const ToolRun exported = tool({"export", cp437_to_utf8(c.name), "-o", rle});
        ASSERT_EQ(exported.status, 0) << exported.err;
        // The original is still in the library, so a suffix proves that the name came back
        // exactly. Had "trail " lost its blank, "trail" would have been free and taken without a
        // suffix.
        const ToolRun beside = tool({"import", rle});
        ASSERT_EQ(beside.status, 0) << beside.err;
        EXPECT_EQ(names(), (std::vector<std::string>{c.name, c.beside}));
        // With both images gone the name is free again, and the import that follows must take it
        // as it was, without a suffix.
        ASSERT_EQ(tool({"delete", cp437_to_utf8(c.name)}).status, 0);
        ASSERT_EQ(tool({"delete", cp437_to_utf8(c.beside)}).status, 0);
        const ToolRun alone = tool({"import", rle});
        ASSERT_EQ(alone.status, 0) << alone.err;
        EXPECT_EQ(names(), std::vector<std::string>{c.name});
        EXPECT_EQ(stream_named(c.name), stream_with({{1, 1}, {2, 1}}));
    }
}

// Every case must fail with one line on stderr, print nothing on stdout and leave the library
// files byte for byte as they were. The library holds two images so that name clashes and unwanted
// changes can show.
TEST_F(LibraryToolImport, BadInputChangesNothingAndSaysWhatInOneLine) {
    write_library(dir.string(), {{"alpha", stream_with(GLIDER)}, {"beta", stream_with({{3, 3}})}});
    const std::string glider = write("glider.rle", GLIDER_RLE);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string said;
    };
    // Positions in messages are line:column, counted from 1. In broken.rle the third line is
    // 3o$o?o!, whose fifth character is the '?'. A pattern that ends too early is reported one
    // column behind its last character: the header of 27 characters gives 1:28, and the final 4o
    // of cut.rle gives 4:3. For an apgcode the count starts behind the "apgcode:" prefix, so the
    // '!' of xq4_15! is character 7. The glider at 318,0 would need columns 318 to 320, and the
    // last one is 319.
    const Case cases[] = {
        {"larger than the field", {"import", write("big.rle", "x = 400, y = 10\no!\n")},
         "big.rle: 400 x 10 does not fit the 320 x 200 field"},
        {"another rule", {"import", write("highlife.rle", "x = 1, y = 1, rule = B36/S23\no!\n")},
         "rule B36/S23 is not Life"},
        {"malformed", {"import", write("broken.rle", "#N broken\nx = 3, y = 2\n3o$o?o!\n")},
         "broken.rle:3:5: unexpected character '?'"},
        {"a file that is not there", {"import", file("missing.rle")}, "missing.rle: No such file or directory"},
        {"a format the tool does not read, named by neither line nor extension",
         {"import", write("glider.txt", "bo$2bo$3o!\n")},
         "not a pattern file"},
        {"cells right of the field", {"import", glider, "--at", "318,0"}, "reaches beyond the 320 x 200 field"},
        {"cells above the field", {"import", glider, "--at", "5,-1"}, "reaches beyond the 320 x 200 field"},
        {"a name the library has", {"import", glider, "--name", "alpha"}, "\"alpha\" exists already"},
        {"show of an unknown name", {"show", "nobody"}, "no image named \"nobody\""},
        {"export of an unknown name", {"export", "nobody"}, "no image named \"nobody\""},
        {"rename of an unknown name", {"rename", "nobody", "somebody"}, "no image named \"nobody\""},
        {"delete of an unknown name", {"delete", "nobody"}, "no image named \"nobody\""},
        {"rename to a name the library has", {"rename", "alpha", "beta"}, "\"beta\" exists already"},
        {"export into a missing directory", {"export", "alpha", "-o", file("no/such/alpha.rle")}, "cannot write"},
        {"a PNG into a missing directory", {"show", "alpha", "-o", file("no/such/alpha.png")}, "alpha.png"},
        {"an empty name", {"import", glider, "--name", ""}, "--name needs a name"},
        {"an unknown command", {"frobnicate"}, "unknown command frobnicate"},
        {"a command without its argument", {"delete"}, "delete takes 1 argument"},
        {"an option of another command", {"list", "-o", "x"}, "list does not take -o"},
        {"a position that is no position", {"import", glider, "--at", "5"}, "--at needs the top left as X,Y"},
        {"an empty file", {"import", write("empty.rle", "")}, "empty.rle: the file is empty"},
        {"a file of blank lines", {"import", write("blank.cells", "\n\n  \n")}, "blank.cells: the file is empty"},
        {"a file of comments", {"import", write("comments.rle", "#N nothing\n#C here\n")},
         "comments.rle: no pattern, only comments"},
        {"a header and no cells", {"import", write("header.rle", "x = 3, y = 3, rule = B3/S23\n")},
         "header.rle:1:28: the pattern ends without its closing '!'"},
        {"dead cells only", {"import", write("dead.cells", "!Name: dead\n...\n")}, "dead.cells: no live cells"},
        {"an RLE cut short", {"import", write("cut.rle", "#N cut\nx = 4, y = 4\n4o$4o$\n4o")},
         "cut.rle:4:3: the pattern ends without its closing '!'"},
        {"an RLE taller than its header", {"import", write("tall.rle", "x = 4, y = 2\n4o$4o$4o!")},
         "tall.rle:2:8: a live cell in row 3, below the header's y = 2"},
        {"a malformed apgcode", {"import", "apgcode:xq4_15!"},
         "apgcode:xq4_15!: character 7: unexpected character '!'"},
        {"an apgcode of nothing", {"import", "apgcode:xs0_0"}, "apgcode:xs0_0: no live cells"},
        {"an apgcode of period 0", {"import", "apgcode:xq0_153"}, "apgcode:xq0_153: a period of 0"},
        {"an apgcode with a line end inside", {"import", "apgcode:xq4_1\n53"},
         "apgcode:xq4_1\\x0A53: character 6: unexpected character byte 0x0A"},
        {"--name given twice", {"import", glider, "--name", "a", "--name", "b"}, "--name is given twice"},
        {"--at given twice", {"import", glider, "--at", "1,1", "--at", "2,2"}, "--at is given twice"},
        {"a rule line of another rule before the header",
         {"import", write("highlife.rle", "#r B36/S23\nx = 3, y = 3\nbo$2bo$3o!\n")},
         "highlife.rle:1:4: rule B36/S23 is not Life (B3/S23)"},
        {"Life 1.06 of another rule", {"import", write("rule.lif", "#Life 1.06\n#R 34/34\n0 0\n1 0\n")},
         "rule.lif:2:1: rule 34/34 is not Life (23/3, Life's own rule)"},
        {"empty standard input", {"import", "-"}, "standard input: the file is empty"},
        {"--name for several patterns", {"import", glider, glider, "--name", "two"},
         "--name names one image, but import was given 2"},
        {"import of nothing", {"import"}, "import takes at least 1 argument"},
    };
    const Snapshot before = snapshot(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = tool(c.arguments);
        EXPECT_NE(run.status, 0);
        expect_one_line(run.err, c.said);
        EXPECT_EQ(run.out, "");
        // Checked after each run, not once at the end, so the trace names the case that changed
        // something.
        EXPECT_EQ(snapshot(dir), before);
    }
}

TEST_F(LibraryToolImport, ANameTakenGetsTheSmallestFreeSuffixAndIsSaid) {
    const std::string rle = "x = 1, y = 1\no!\n";
    const std::string rabbits = "rabbits-relat";
    struct Case {
        const char* what;
        std::vector<std::string> library;  // names there before
        std::string file;
        std::string text;
        std::string name;  // the one used
    };
    // The names are cut to 13 bytes, suffix included. Both rabbits file names shorten to
    // "rabbits-relat"; ~2 leaves room for 11 bytes, "rabbits-rel", and ~10 for just 10,
    // "rabbits-re". In the first case "rabbits-rel~2" is present but the plain name is free, so no
    // suffix is needed. With Glider and Glider~3 there, the gap at ~2 is used before ~4.
    const Case cases[] = {
        {"a free name", {"rabbits-rel~2"}, "rabbits-relation-17423.rle", rle, rabbits},
        {"a name cut to one the library has", {rabbits}, "rabbits-relation-17465.rle", rle, "rabbits-rel~2"},
        {"the same name again", {"Glider", "Glider~2"}, "glider.rle", GLIDER_RLE, "Glider~3"},
        {"a suffix of two digits is cut further",
         {rabbits, "rabbits-rel~2", "rabbits-rel~3", "rabbits-rel~4", "rabbits-rel~5", "rabbits-rel~6",
          "rabbits-rel~7", "rabbits-rel~8", "rabbits-rel~9"},
         "rabbits-relation-17465.rle", rle, "rabbits-re~10"},
        {"a gap among the suffixes is filled", {"Glider", "Glider~3"}, "glider.rle", GLIDER_RLE, "Glider~2"},
        {"a name from the file name", {"blinker"}, "blinker.cells", "OOO\n", "blinker~2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directory(dir);
        std::vector<HandImage> before;
        // The images there before are a single cell at 1,1, unlike any of the imported patterns,
        // so a stream that was overwritten or swapped would be noticed.
        for (const std::string& name : c.library) before.push_back({name, stream_with({{1, 1}})});
        write_library(dir.string(), before);
        const std::string file = write(c.file, c.text);
        const ToolRun run = tool({"import", file});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::vector<std::string> all = names();
        EXPECT_EQ(all.size(), c.library.size() + 1);
        EXPECT_NE(std::find(all.begin(), all.end(), c.name), all.end()) << c.name;
        // The message names the taken name when a suffix was needed. It is built from the front of
        // c.library, so a new case has to list the taken name first. The one case without a suffix
        // is recognised by its name being the plain rabbits one.
        const std::string said = "Imported \"" + c.name + "\"" +
                                 (c.name == rabbits ? "" : " (\"" + c.library.front() + "\" is taken)") + ": ";
        // Just the beginning is compared, since the cell count and size that follow differ from
        // case to case.
        EXPECT_EQ(run.out.substr(0, said.size()), said) << run.out;
        // The new image is the file's, the others are as they were.
        Pattern pattern;
        std::string error;
        // The file is read again to learn its cells and size, from which the centred position
        // follows: the 3 x 1 blinker, for example, goes to (320 - 3) / 2 = 158 and (200 - 1) / 2 =
        // 99.
        ASSERT_TRUE(read_pattern_file(file, pattern, error));
        EXPECT_EQ(stream_named(c.name), stream_with(moved(pattern.cells, (320 - pattern.width) / 2,
                                                          (200 - pattern.height) / 2)));
        for (const std::string& name : c.library) EXPECT_EQ(stream_named(name), stream_with({{1, 1}}));
    }
}

// A line end behind a pasted code is dropped, whereas one in the middle is refused, as the test of
// bad input shows. In the code each digit is a column with its lowest bit on top: 1, 5 and 3 have
// 1 + 2 + 2 = 5 bits set, in three columns and three rows.
TEST_F(LibraryToolImport, APastedApgcodeBringsNoLineEndIntoItsName) {
    const ToolRun run = tool({"import", "apgcode:xq4_153\n"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Imported \"xq4_153\": 5 live cells, 3 x 3 at 158,98\n");
    EXPECT_EQ(names(), std::vector<std::string>{"xq4_153"});
}

// All of these texts describe the same glider, so one expectation serves for every format.
// Standard input has no file name to fall back on; a text without a name of its own becomes
// "stdin". Rows of RLE without a header are accepted here, though the same text in glider.txt is
// refused.
TEST_F(LibraryToolImport, StandardInputIsReadInTheFormatItsFirstLineNames) {
    struct Case {
        const char* what;
        std::string text;
        std::string name;
    };
    // The box that gets centred is that of the live cells. In the macrocell text the glider sits
    // two rows down and one column in, within an 8 x 8 leaf, and is still reported as 3 x 3 at
    // 158,98.
    const Case cases[] = {
        {"RLE with its name", GLIDER_RLE, "Glider"},
        {"RLE without a header or name", "bo$2bo$3o!", "stdin"},
        {"plaintext", "!Name: plain\n.O.\n..O\nOOO\n", "plain"},
        {"plaintext rows alone", ".O.\n..O\nOOO\n", "stdin"},
        {"Life 1.05", "#Life 1.05\n#P -1 -1\n.*\n..*\n***\n", "stdin"},
        {"Life 1.06", "#Life 1.06\n1 0\n2 1\n0 2\n1 2\n2 2\n", "stdin"},
        {"macrocell", "[M2] (golly 3.3)\n$$..*$...*$.***$$$$\n4 1 0 0 0\n", "stdin"},
        {"compressed RLE", gzip_of(GLIDER_RLE), "Glider"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directory(dir);
        const ToolRun run = tool({"import", "-"}, c.text);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "Imported \"" + c.name + "\": 5 live cells, 3 x 3 at 158,98\n");
        EXPECT_EQ(names(), std::vector<std::string>{c.name});
        EXPECT_EQ(stream_named(c.name), stream_with(moved(GLIDER, 158, 98)));
    }
    // Errors name the source as "standard input" in place of a path. The column is that of the q,
    // the ninth character of the line bo$2bo$3q!.
    const ToolRun broken = tool({"import", "-"}, "x = 3, y = 3\nbo$2bo$3q!\n");
    EXPECT_EQ(broken.status, 1);
    expect_one_line(broken.err, "standard input:2:9: unexpected character 'q'");
}

// One failing source must not stop the ones behind it. Good and bad sources are mixed, and files,
// an apgcode and standard input appear together, so that the order of messages and records can be
// checked as well.
TEST_F(LibraryToolImport, SeveralSourcesGoOnAfterFailuresAndEndWithASummary) {
    write_library(dir.string(), {{"alpha", stream_with({{3, 3}})}});
    const std::vector<std::string> arguments = {
        "import",
        write("glider.rle", GLIDER_RLE),
        write("big.rle", "x = 400, y = 10\no!\n"),
        file("missing.rle"),
        "apgcode:xp2_7",
        write("cut.rle", "#N cut\nx = 2, y = 2\n2o$"),
        write("wide.cells", std::string(330, 'O')),
        "-",
        write("glider again.rle", GLIDER_RLE),
    };
    const ToolRun run = tool(arguments, "#N pasted\n3o!\n");
    EXPECT_EQ(run.status, 1);
    // Results and the summary go to stdout, refusals to stderr. Of the eight sources big.rle and
    // wide.cells (330 cells in a row) are too large, missing.rle and cut.rle fail otherwise, and
    // four are imported. The second glider meets the first one from the same run and gets ~2.
    EXPECT_EQ(run.out, "Imported \"Glider\": 5 live cells, 3 x 3 at 158,98\n"
                       "Imported \"xp2_7\": 3 live cells, 1 x 3 at 159,98\n"
                       "Imported \"pasted\": 3 live cells, 3 x 1 at 158,99\n"
                       "Imported \"Glider~2\" (\"Glider\" is taken): 5 live cells, 3 x 3 at 158,98\n"
                       "4 imported, 2 refused as too large for the 320 x 200 field, 2 refused for another reason\n");
    const std::vector<std::string> said = {
        "ostrl115-lib: " + file("big.rle") + ": 400 x 10 does not fit the 320 x 200 field",
        "ostrl115-lib: " + file("missing.rle") + ": No such file or directory",
        "ostrl115-lib: " + file("cut.rle") + ":3:4: the pattern ends without its closing '!' (is the file cut short?)",
        "ostrl115-lib: " + file("wide.cells") + ": 330 x 1 does not fit the 320 x 200 field",
    };
    std::vector<std::string> lines;
    std::istringstream err(run.err);
    // Splitting into lines and comparing the whole list shows a missing, extra or misplaced
    // message. Here the complete text is checked, program name and path included.
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    EXPECT_EQ(lines, said);
    // In the order imported.
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "Glider", "xp2_7", "pasted", "Glider~2"}));
    // The digit 7 has three bits set, which makes one column of three cells: 1 x 3, centred at
    // (320 - 1) / 2 = 159 and (200 - 3) / 2 = 98.
    EXPECT_EQ(stream_named("xp2_7"), stream_with({{159, 98}, {159, 99}, {159, 100}}));

    // All of them imported: status 0, and still the summary.
    const ToolRun good = tool({"import", "apgcode:xs4_33", write("block.cells", "OO\nOO\n")});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.err, "");
    // The leading line end in the searched text makes sure that the summary starts a line of its
    // own.
    EXPECT_NE(good.out.find("\n2 imported, 0 refused as too large for the 320 x 200 field, 0 refused for another "
                            "reason\n"),
              std::string::npos)
        << good.out;
}

TEST_F(LibraryToolImport, AFullLibraryTakesNoMoreImages) {
    std::vector<HandImage> images;
    // 255 images are the most the library takes. The loop index doubles as the x of the one live
    // cell, which stays on the field because 254 is below 320.
    for (int i = 0; i < 255; ++i) images.push_back({"image " + std::to_string(i), stream_with({{i, 0}})});
    write_library(dir.string(), images);
    const Snapshot before = snapshot(dir);
    const ToolRun run = tool({"import", write("glider.rle", GLIDER_RLE)});
    EXPECT_EQ(run.status, 1);
    expect_one_line(run.err, "the library is full: it holds 255 images");
    EXPECT_EQ(snapshot(dir), before);
}

// Commands that change the library must refuse one with a broken record, since rewriting the files
// could lose what is still readable. Reading goes on: list warns on stderr, succeeds and shows the
// good image.
TEST_F(LibraryToolImport, ADamagedLibraryIsReadButNeverChanged) {
    const Bytes alpha = stream_with(GLIDER);
    write_bytes((dir / "OSTRL.DAT").string(), alpha);
    // The record "lost" starts exactly where the data file ends, so none of the 66 bytes it claims
    // are there, while "alpha" stays intact.
    write_bytes((dir / "OSTRL.NDX").string(),
                library_test::index_file({{"alpha", 0, static_cast<uint16_t>(alpha.size())},
                                          {"lost", static_cast<uint32_t>(alpha.size()), 66}}));
    const Snapshot before = snapshot(dir);
    for (const std::vector<std::string>& change :
         {std::vector<std::string>{"import", write("glider.rle", GLIDER_RLE)},
          std::vector<std::string>{"rename", "alpha", "omega"}, std::vector<std::string>{"delete", "alpha"}}) {
        SCOPED_TRACE(change[0]);
        const ToolRun run = tool(change);
        EXPECT_EQ(run.status, 1);
        expect_one_line(run.err, "is damaged");
        EXPECT_EQ(snapshot(dir), before);
    }
    const ToolRun listed = tool({"list"});
    EXPECT_EQ(listed.status, 0);
    expect_one_line(listed.err, "warning");
    EXPECT_NE(listed.out.find("alpha"), std::string::npos);
}

using LibraryToolCommands = LibraryToolTest;

// The words of each line of the output.
std::vector<std::vector<std::string>> table_of(const std::string& text) {
    // Splitting at white space makes the comparison independent of column widths. A name with a
    // blank would fall into two words, as the heading "live cells" does, so the images listed in
    // this test have names of one word.
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        rows.emplace_back();
        for (std::string word; words >> word;) rows.back().push_back(word);
    }
    return rows;
}

TEST_F(LibraryToolCommands, ListGivesEveryImageInNameOrder) {
    const Bytes zeta = stream_with({{10, 10}, {11, 10}, {12, 10}});
    const Bytes alpha = stream_with({{319, 199}});
    // Written in the opposite order to the one expected: zeta's stream lies at offset 0 and
    // alpha's behind it, at zeta's size. The index column numbers the sorted rows, so alpha gets 0
    // although its record is the second.
    write_library(dir.string(), {{"zeta", zeta}, {"alpha", alpha}});
    const ToolRun run = tool({"list"});
    ASSERT_EQ(run.status, 0) << run.err;
    using Row = std::vector<std::string>;
    EXPECT_EQ(table_of(run.out),
              (std::vector<Row>{{"index", "name", "live", "cells", "bytes", "offset"},
                                {"0", "alpha", "1", std::to_string(alpha.size()), std::to_string(zeta.size())},
                                {"1", "zeta", "3", std::to_string(zeta.size()), "0"}}));
    fs::remove(dir / "OSTRL.NDX");
    fs::remove(dir / "OSTRL.DAT");
    EXPECT_EQ(tool({"list"}).out, "No images in " + dir.string() + "\n");
}

TEST_F(LibraryToolCommands, ShowCropsTheTextToTheLiveCellsAndDrawsTheWholeFieldAsPng) {
    write_library(dir.string(), {{"glider", stream_with(moved(GLIDER, 40, 20))}, {"nothing", stream_with({})}});
    ToolRun run = tool({"show", "glider"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The text is cropped to the box of the live cells and its heading tells where that box lies
    // on the field. The glider was put at 40,20 so that a picture without cropping would look
    // different.
    EXPECT_EQ(run.out, "glider: 5 live cells, 3 x 3 at 40,20\n.O.\n..O\nOOO\n");
    EXPECT_EQ(tool({"show", "nothing"}).out, "nothing: no live cells\n");

    run = tool({"show", "glider", "-o", file("glider.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    RgbImage image;
    ASSERT_TRUE(read_png(file("glider.png"), image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    // Sorted because binary_search below needs it; GLIDER itself is in row order.
    const Cells live = sorted(moved(GLIDER, 40, 20));
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool alive = std::binary_search(live.begin(), live.end(), std::make_pair(x, y));
            const uint8_t* pixel = image.pixel(x, y);
            // One pixel per cell, white for alive and black for dead. The assertion ends the test
            // at the first wrong pixel, where an expectation could report up to 64000 of them.
            ASSERT_EQ(pixel[0], alive ? 255 : 0) << x << "," << y;
            ASSERT_EQ(pixel[1], pixel[0]);
            ASSERT_EQ(pixel[2], pixel[0]);
        }
    }
}

TEST_F(LibraryToolCommands, RenameAndDeleteChangeTheLibraryBesideTheToolOrInDir) {
    const Bytes one = stream_with({{1, 1}});
    const Bytes two = stream_with({{2, 2}});
    write_library(dir.string(), {{"one", one}, {"two", two}});
    ToolRun run = tool({"rename", "one", "a much longer name"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The new name is cut to its first 13 characters, "a much longer". The record keeps its place
    // in front of "two", and offsets and lengths stay the same.
    EXPECT_EQ(read_bytes((dir / "OSTRL.NDX").string()), index_bytes({{"a much longer", one}, {"two", two}}));
    // The name to look for is cut the same way, so the long form that was typed for the rename
    // still finds the image.
    run = tool({"delete", "a much longer name"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Deleting the first image also closes the hole in the data file: the stream of "two" moves to
    // offset 0, and its record has to follow. The data file then holds nothing but that stream.
    EXPECT_EQ(read_bytes((dir / "OSTRL.NDX").string()), index_bytes({{"two", two}}));
    EXPECT_EQ(read_bytes((dir / "OSTRL.DAT").string()), two);

    // --dir: the library there, none beside the tool.
    const fs::path other = base / "other";
    fs::create_directory(other);
    write_library(other.string(), {{"three", one}});
    run = tool({"--dir", other.string(), "rename", "three", "four"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_bytes((other / "OSTRL.NDX").string()), index_bytes({{"four", one}}));
    // The run with --dir must leave the library beside the tool alone.
    EXPECT_EQ(read_bytes((dir / "OSTRL.NDX").string()), index_bytes({{"two", two}}));
    EXPECT_EQ(tool({"--dir", (base / "nowhere").string(), "list"}).status, 1);
}

using LibraryToolStarter = LibraryToolTest;

// Adds a directory of patterns to the fixture. Two files name their image with a #N line, one
// leaves it to the file name, and notes.txt must be passed over.
class LibraryToolStarterPatterns : public LibraryToolTest {
protected:
    fs::path patterns;
    void SetUp() override {
        // Comes first because it creates base, under which the pattern directory is made.
        LibraryToolTest::SetUp();
        patterns = base / "patterns";
        fs::create_directory(patterns);
        // File names sort otherwise than the image names they give.
        std::ofstream(patterns / "1-blinker.rle") << "x = 3, y = 1\n3o!\n";
        std::ofstream(patterns / "2-glider.rle") << "#N glider\nx = 3, y = 3\nbo$2bo$3o!\n";
        std::ofstream(patterns / "3-block.rle") << "#N A block\nx = 2, y = 2, rule = B3/S23\n2o$2o!\n";
        std::ofstream(patterns / "notes.txt") << "not a pattern";
    }
};

TEST_F(LibraryToolStarterPatterns, IsEveryRleFileCentredInFileNameOrder) {
    const ToolRun run = tool({"starter", patterns.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // In the order of file names, "A block" is last; sorted by image name it would come first. The
    // block is 2 x 2 and thus centred at (320 - 2) / 2 = 159 and (200 - 2) / 2 = 99.
    const std::vector<HandImage> expected = {
        {"1-blinker", stream_with({{158, 99}, {159, 99}, {160, 99}})},
        {"glider", stream_with(moved(GLIDER, 158, 98))},
        {"A block", stream_with({{159, 99}, {160, 99}, {159, 100}, {160, 100}})},
    };
    EXPECT_EQ(read_bytes((dir / "OSTRL.NDX").string()), index_bytes(expected));
    EXPECT_EQ(read_bytes((dir / "OSTRL.DAT").string()), data_bytes(expected));
    // The two library files and nothing else: no temporary file may stay behind.
    EXPECT_EQ(snapshot(dir).size(), 2u);
}

TEST_F(LibraryToolStarterPatterns, IsTheSameEveryTimeAndNeverTouchesALibrary) {
    ASSERT_EQ(tool({"starter", patterns.string()}).status, 0);
    const Snapshot first = snapshot(dir);
    // ToolRun again over it, even with other patterns.
    std::ofstream(patterns / "0-more.rle") << "o!\n";
    // Finding a library already there is reported on stdout and counts as success, so the command
    // can be run repeatedly. The extra pattern would change the result if the library were made
    // again.
    const ToolRun again = tool({"starter", patterns.string()});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("holds a library already"), std::string::npos);
    EXPECT_EQ(snapshot(dir), first);
    // Taken away so that the library built elsewhere comes from the same three patterns as the
    // first.
    fs::remove(patterns / "0-more.rle");

    const fs::path elsewhere = base / "elsewhere";
    fs::create_directory(elsewhere);
    ASSERT_EQ(tool({"--dir", elsewhere.string(), "starter", patterns.string()}).status, 0);
    // Equal bytes in another directory mean that neither the place nor the moment of the run finds
    // its way into the files.
    EXPECT_EQ(snapshot(elsewhere), first);

    // Either library file alone is somebody's library too.
    for (const char* present : {"OSTRL.DAT", "OSTRL.NDX"}) {
        SCOPED_TRACE(present);
        const fs::path other = base / (std::string("with ") + present);
        fs::create_directory(other);
        // Three bytes that form no valid library. The command must go by the presence of the file,
        // not by whether it can be read, and must not add the missing partner.
        write_bytes((other / present).string(), Bytes{1, 2, 3});
        EXPECT_EQ(tool({"--dir", other.string(), "starter", patterns.string()}).status, 0);
        EXPECT_EQ(snapshot(other), (Snapshot{{present, Bytes{1, 2, 3}}}));
    }
}

TEST_F(LibraryToolStarterPatterns, ABadPatternLeavesNoLibraryAndNoTrace) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        std::string said;
    };
    // Both file names start with 4, so they sort behind the good patterns, and the failure must
    // still leave nothing of those. A name given twice is an error here, while import would add a
    // suffix.
    const Case cases[] = {
        {"malformed", "4-broken.rle", "x = 2, y = 1\n2q!\n", "4-broken.rle:2:2: unexpected character 'q'"},
        {"a name given twice", "4-glider again.rle", "#N glider\no!\n", "both give the image name \"glider\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(patterns / c.file) << c.text;
        const ToolRun run = tool({"starter", patterns.string()});
        // Removed before the checks, so the next case finds just its own bad file among the good
        // ones.
        fs::remove(patterns / c.file);
        EXPECT_EQ(run.status, 1);
        expect_one_line(run.err, c.said);
        // Stricter than a snapshot: even a lock file left in the directory would fail this.
        EXPECT_TRUE(fs::is_empty(dir));
    }
}

// An existing directory without patterns is reported but accepted with status 0, in contrast to a
// source that is missing or is a file.
TEST_F(LibraryToolStarter, WithoutPatternsMakesNothingAndDoesNotFail) {
    fs::create_directory(base / "empty");
    const ToolRun run = tool({"starter", (base / "empty").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("the starter library is not made"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir));
}

// A pattern directory that is not there is a mistake in the command, not a
// build that has no patterns yet.
TEST_F(LibraryToolStarter, APatternDirectoryThatIsNoDirectoryFails) {
    std::ofstream(base / "a-file") << "x = 1, y = 1\no!\n";
    struct Case {
        const char* what;
        fs::path source;
        std::string said;
    };
    // The two faults have different messages, so the user can tell a mistyped path from one that
    // leads to a file.
    const Case cases[] = {
        {"missing", base / "missing", (base / "missing").string() + ": no such directory"},
        {"a file", base / "a-file", (base / "a-file").string() + ": not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = tool({"starter", c.source.string()});
        EXPECT_EQ(run.status, 1);
        expect_one_line(run.err, c.said);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(fs::is_empty(dir));
    }
}

using LibraryToolCheck = LibraryToolTest;

TEST_F(LibraryToolCheck, FindsNothingWrongWithASoundLibrary) {
    write_library(dir.string(), {{"one", stream_with({{1, 1}})}, {"two", stream_with(moved(GLIDER, 300, 190))}});
    const ToolRun run = tool({"check"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("sound"), std::string::npos);
    EXPECT_EQ(run.out.find("damaged"), std::string::npos) << run.out;
    // With both files gone there is no library at all, and that passes the check too.
    fs::remove(dir / "OSTRL.NDX");
    fs::remove(dir / "OSTRL.DAT");
    EXPECT_EQ(tool({"check"}).status, 0);
}

// Each case lays out a pair of library files with a fault and looks for the finding that names it.
// The check reports and exits with 1, but must leave the files as they are, leftovers included.
TEST_F(LibraryToolCheck, NamesEachKindOfDamageAndChangesNothing) {
    const Bytes one = stream_with({{1, 1}});
    const Bytes two = stream_with({{2, 2}});
    // The length of a record is a 16-bit field. The cast keeps the braced records below free of
    // narrowing conversions; adding 1 gives an int again, which is why those places cast once
    // more.
    const auto size = [](const Bytes& bytes) { return static_cast<uint16_t>(bytes.size()); };
    const auto join = [](std::vector<Bytes> parts) {
        Bytes out;
        for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    // Passing a count writes it into the index in place of the true number of records, for the
    // cases where the two disagree.
    const auto index = [](const std::vector<library_test::Record>& records, int count = -1) {
        return library_test::index_file(records, count);
    };
    Bytes past_plane;  // 33 runs of 254 bytes of value 1: far beyond 8000 bytes
    for (int i = 0; i < 33; ++i) past_plane.insert(past_plane.end(), {254, 1});
    // The first pair has the bad count. Even if it stood for 255 bytes, the total with 30 runs of
    // 254 would be 7875, below the 8000 bytes of the plane, so the count is the fault being tested
    // and not the length.
    Bytes run_of_255 = {255, 0};
    for (int i = 0; i < 30; ++i) run_of_255.insert(run_of_255.end(), {254, 0});
    const Bytes both = join({one, two});
    // The offset at which the second stream starts when the two lie back to back.
    const uint32_t second = size(one);
    struct Case {
        const char* what;
        std::optional<Bytes> data;
        std::optional<Bytes> index;
        const char* leftover;  // a temporary file of a change that was cut short
        std::string said;
    };
    // The size messages follow from the layout of the index: 2 bytes of count and 20 bytes a
    // record, so 42 bytes for two records, 62 for three and 22 for one. The overlap comes from
    // moving the second record back by 2 bytes. The length of 16004 is even, so it is not at fault
    // for being odd as well.
    const Case cases[] = {
        {"a record beyond the data file", one, index({{"one", 0, size(one)}, {"two", second, size(two)}}), nullptr,
         "record 2 \"two\": its stream at offset " + std::to_string(second) + " of " + std::to_string(size(two)) +
             " bytes lies beyond the end of OSTRL.DAT"},
        {"a gap between streams", join({one, Bytes(4, 0), two}),
         index({{"one", 0, size(one)}, {"two", second + 4, size(two)}}), nullptr,
         "a gap of 4 bytes at offset " + std::to_string(second)},
        {"a gap before the first stream", join({Bytes(2, 0), one}), index({{"one", 2, size(one)}}), nullptr,
         "a gap of 2 bytes at offset 0"},
        {"overlapping streams", both, index({{"one", 0, size(one)}, {"two", second - 2, size(two)}}), nullptr,
         "record 1 \"one\" and OSTRL.NDX record 2 \"two\" overlap"},
        {"an odd length", join({one, Bytes(1, 0)}), index({{"one", 0, static_cast<uint16_t>(size(one) + 1)}}),
         nullptr, "record 1 \"one\": odd length " + std::to_string(size(one) + 1)},
        {"a length above 16002", Bytes(16004, 0), index({{"long", 0, 16004}}), nullptr,
         "length 16004 is more than the 16002 bytes"},
        {"a stream past the plane", past_plane, index({{"over", 0, size(past_plane)}}), nullptr,
         "record 1 \"over\": the stream decodes past the plane"},
        {"a pair of count 255", run_of_255, index({{"bad", 0, size(run_of_255)}}), nullptr,
         "record 1 \"bad\": 1 pair has count 255"},
        {"bytes behind the last stream", join({both, Bytes(6, 9)}),
         index({{"one", 0, size(one)}, {"two", second, size(two)}}), nullptr, "6 bytes behind the last stream"},
        {"a count above the records", both, index({{"one", 0, size(one)}, {"two", second, size(two)}}, 3), nullptr,
         "its count of 3 images needs 62 bytes, but the file has 42"},
        {"a count below the records", both, index({{"one", 0, size(one)}, {"two", second, size(two)}}, 1), nullptr,
         "its count of 1 images needs 22 bytes, but the file has 42"},
        {"a count above 255", both, index({{"one", 0, size(one)}, {"two", second, size(two)}}, 300), nullptr,
         "its count of 300 images is more than the 255"},
        {"an index too short for a count", both, Bytes{2}, nullptr, "too short to hold a count"},
        {"a leftover beside a damaged library", join({one, Bytes(1, 0)}),
         index({{"one", 0, static_cast<uint16_t>(size(one) + 1)}}), "apso.dat", "odd length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directory(dir);
        if (c.data) write_bytes((dir / "OSTRL.DAT").string(), *c.data);
        if (c.index) write_bytes((dir / "OSTRL.NDX").string(), *c.index);
        if (c.leftover != nullptr) write_bytes((dir / c.leftover).string(), Bytes{0, 0});
        const Snapshot before = snapshot(dir);
        const ToolRun run = tool({"check"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find("damaged: "), std::string::npos) << run.out;
        // Looked for within the output, not compared with it, because one fault can bring further
        // findings: moving a record back by 2 bytes also leaves 2 bytes behind the last stream.
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        expect_one_line(run.err, "found in the library");
        EXPECT_EQ(snapshot(dir), before);
    }
}

// What a change cut short leaves is no damage: the next use finishes or
// undoes it, and check looks at the library that use will find.
TEST_F(LibraryToolCheck, ALeftoverOfAChangeCutShortIsANoteNotDamage) {
    const Bytes one = stream_with({{1, 1}});
    const Bytes two = stream_with({{2, 2}});
    const auto size = [](const Bytes& bytes) { return static_cast<uint16_t>(bytes.size()); };
    Bytes both = one;
    both.insert(both.end(), two.begin(), two.end());
    // The library before and after a change that adds "two". Each case starts from the old index
    // and differs in how far the change had come.
    const Bytes old_index = library_test::index_file({{"one", 0, size(one)}});
    const Bytes new_index = library_test::index_file({{"one", 0, size(one)}, {"two", size(one), size(two)}});
    struct Case {
        const char* what;
        Bytes data;
        std::vector<std::pair<const char*, Bytes>> leftovers;
        // How many records the library has after the next use has dealt with the leftovers, not
        // how many the index holds now.
        int records;
        const char* said;
    };
    // The cases show the order of a change: both new files are written under temporary names, then
    // the data file is renamed, then the index. With apso.dat still there nothing was renamed and
    // the old library stands, with one record. With just a complete apso.ndx the data file is
    // already new, so finishing gives two records. An index cut short by 7 bytes cannot be used
    // and is removed.
    const Case cases[] = {
        {"killed before the renames", one, {{"apso.dat", both}, {"apso.ndx", new_index}}, 1,
         "note: apso.dat: left by a change that was cut short; the next use of the library undoes the change"},
        {"killed between the renames", both, {{"apso.ndx", new_index}}, 2,
         "note: apso.ndx: left by a change that was cut short; the next use of the library finishes the change"},
        {"killed while the new index was written", one, {{"apso.ndx", Bytes(new_index.begin(), new_index.end() - 7)}},
         1, "note: apso.ndx: left by a change that was cut short; the next use of the library removes it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directory(dir);
        write_bytes((dir / "OSTRL.DAT").string(), c.data);
        write_bytes((dir / "OSTRL.NDX").string(), old_index);
        for (const auto& [name, bytes] : c.leftovers) write_bytes((dir / name).string(), bytes);
        const Snapshot before = snapshot(dir);
        const ToolRun run = tool({"check"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(": " + std::to_string(c.records) + " records in OSTRL.NDX"), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("sound\n"), std::string::npos) << run.out;
        // The check works out the result without carrying it out, so the leftovers must still be
        // in place.
        EXPECT_EQ(snapshot(dir), before);
        // And the next use does as the note says, to a sound library.
        EXPECT_EQ(tool({"list"}).status, 0);
        EXPECT_FALSE(fs::exists(dir / "apso.dat"));
        EXPECT_FALSE(fs::exists(dir / "apso.ndx"));
        // The list run did the repair, and the index must now hold as many records as check
        // announced beforehand.
        EXPECT_EQ(records().size(), static_cast<size_t>(c.records));
        EXPECT_EQ(tool({"check"}).out.find("note:"), std::string::npos);
    }
}

// Whatever stands where a library file should be, check tells it and goes
// on, and every command names the file that is wrong.
TEST_F(LibraryToolCheck, OddThingsWhereTheFilesShouldBeAreNamedAndNeverAbort) {
    const Bytes one = stream_with({{1, 1}});
    const Bytes index = library_test::index_file({{"one", 0, static_cast<uint16_t>(one.size())}});
    enum Odd { DIRECTORY, PIPE, DANGLING_LINK };
    struct Case {
        const char* what;
        const char* file;  // the one that is odd
        Odd odd;
        const char* check_said;
        const char* import_said;  // nullptr: import is not refused
    };
    const Case cases[] = {
        {"the index a directory", "OSTRL.NDX", DIRECTORY, "cannot be read: OSTRL.NDX: is a directory, not a file",
         "OSTRL.NDX: Is a directory"},
        {"the data file a directory", "OSTRL.DAT", DIRECTORY, "cannot be read: OSTRL.DAT: is a directory, not a file",
         "OSTRL.DAT: Is a directory"},
        {"the index a pipe", "OSTRL.NDX", PIPE, "cannot be read: OSTRL.NDX: is not a regular file",
         "OSTRL.NDX: not a regular file"},
        {"the data file a pipe", "OSTRL.DAT", PIPE, "cannot be read: OSTRL.DAT: is not a regular file",
         "OSTRL.DAT: not a regular file"},
        // Not "no index": the link may stand for a whole library (a drive not mounted).
        {"the index a link to nothing", "OSTRL.NDX", DANGLING_LINK, "cannot be read: OSTRL.NDX: a link to nothing",
         "OSTRL.NDX: a link to nothing"},
        {"the data file a link to nothing", "OSTRL.DAT", DANGLING_LINK, "cannot be read: OSTRL.DAT: a link to nothing",
         "OSTRL.DAT: a link to nothing"},
    };
    const std::string pattern = write("glider.rle", "x = 3, y = 3\nbo$2bo$3o!\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directory(dir);
        // A sound library is laid down first and one file is then replaced, so whatever is
        // reported comes from the odd entry.
        write_bytes((dir / "OSTRL.DAT").string(), one);
        write_bytes((dir / "OSTRL.NDX").string(), index);
        const fs::path odd = dir / c.file;
        // The name has to be free: creating a pipe or a link fails where a file already exists.
        fs::remove(odd);
        if (c.odd == DIRECTORY) fs::create_directory(odd);
        if (c.odd == PIPE) {
#ifdef _WIN32
            continue;  // Windows' folders hold no named pipes
#else
            // Nobody writes to this pipe, so a tool that simply opened it for reading would block,
            // and the test would hang instead of failing.
            ASSERT_EQ(mkfifo(odd.c_str(), 0644), 0);
#endif
        }
#ifdef _WIN32
        if (c.odd == DANGLING_LINK) continue;  // a symbolic link needs a privilege on Windows
#else
        // The target is not created, so the link exists while the file it leads to does not.
        if (c.odd == DANGLING_LINK) fs::create_symlink(dir / "nothing", odd);
#endif
        const Snapshot before = snapshot(dir);
        const ToolRun checked = tool({"check"});
        EXPECT_EQ(checked.status, 1);
        EXPECT_NE(checked.out.find(c.check_said), std::string::npos) << checked.out;
        // This number is 2 to the 64th minus 1, which std::filesystem::file_size returns as its
        // error value. It must not be printed as if it were the size of a file.
        EXPECT_EQ(checked.out.find("18446744073709551615"), std::string::npos) << checked.out;
        expect_one_line(checked.err, "cannot be read");
        EXPECT_EQ(snapshot(dir), before);
        if (c.import_said == nullptr) continue;
        const ToolRun imported = tool({"import", pattern});
        EXPECT_EQ(imported.status, 1);
        // The import is refused with a message naming the odd file. The pattern itself is a good
        // one, so the refusal is due to the library.
        expect_one_line(imported.err, c.import_said);
        EXPECT_EQ(snapshot(dir), before);
    }
}

TEST_F(LibraryToolCheck, DirThatIsAFileOrMissingIsSaidSo) {
    const std::string plain = write("plain", "not a library");
    const std::string missing = file("missing");
    for (const char* command : {"check", "list"}) {
        SCOPED_TRACE(command);
        const ToolRun on_file = tool({"--dir", plain, command});
        EXPECT_EQ(on_file.status, 1);
        // Compared in full, program name and closing line end included. The two commands must say
        // the same for the same directory.
        EXPECT_EQ(on_file.err, "ostrl115-lib: " + plain + ": not a directory\n");
        const ToolRun on_nothing = tool({"--dir", missing, command});
        EXPECT_EQ(on_nothing.status, 1);
        EXPECT_EQ(on_nothing.err, "ostrl115-lib: " + missing + ": no such directory\n");
    }
}

}  // namespace
