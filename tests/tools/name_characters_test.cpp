// SPDX-License-Identifier: MIT
// Image names between the command line's UTF-8 and the library's code page
// 437: what is stored, what is refused and what is shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/library_bytes.h"
#include "tests/support/library_files_fixture.h"
#include "tools/library_tool.h"
#include "tools/name_characters.h"

namespace {

namespace fs = std::filesystem;

// Checks the conversion of image names between UTF-8 and code page 437, first through the
// functions themselves and then through the tool's commands. The direct tests cover stored bytes,
// the way back and the wording of refusals. The fixture tests run import, rename, list, show,
// export and delete on a library in a temporary directory, and read the index bytes directly to
// see what was really stored. Together they follow a name from the command line into the index and
// out again as text.
TEST(NameCharacters, EachCharacterWithAFormInCodePage437IsStoredAsItsByte) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string cp437;  // empty: refused
        // Holds only a part of the expected message, and also decides the outcome: a case that
        // fills it must be refused, one that leaves it empty must convert.
        std::string refused;
    };
    // A byte such as 0x0A can be stored, but only by way of its glyph ◙; the control character
    // U+000A itself is refused. In the UTF-8 cases, C3 lacks its second byte, C0 can never begin a
    // valid sequence, and ED A0 80 would encode the surrogate U+D800. "\xE4" "bc" is split because
    // b and c are hex digits and would be drawn into the escape.
    const Case cases[] = {
        {"ASCII", "Glider 2", "Glider 2", ""},
        {"German letters", "Gleiter-äöüß", "Gleiter-\x84\x94\x81\xE1", ""},
        {"Greek and signs", "Ωmega≈½°", "\xEAmega\xF7\xAB\xF8", ""},
        {"box drawing", "╔═╗", "\xC9\xCD\xBB", ""},
        {"the glyphs of the low codes", "☺♥◙", "\x01\x03\x0A", ""},
        {"the house of 127 and the no-break space", "⌂\u00A0", "\x7F\xFF", ""},
        {"a newline", "two\nlines", "", "the control character U+000A"},
        {"a tab", "a\tb", "", "the control character U+0009"},
        {"escape", "\x1B[31m", "", "the control character U+001B"},
        {"delete", "a\x7F", "", "the control character U+007F"},
        {"a C1 control", "a\u0085", "", "the control character U+0085"},
        {"a character code page 437 lacks", "Zoë€", "", "\"€\" (U+20AC), which the program's characters (code page 437) lack"},
        {"an emoji", "emoji😀", "", "\"😀\" (U+1F600)"},
        {"Latin-1, not UTF-8", "\xE4" "bc", "", "the byte \\xE4, which is not UTF-8"},
        {"a character cut short", "ab\xC3", "", "the byte \\xC3, which is not UTF-8"},
        {"an overlong form", "\xC0\xAF", "", "the byte \\xC0, which is not UTF-8"},
        {"a surrogate", "\xED\xA0\x80", "", "the byte \\xED, which is not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string stored;
        std::string refused;
        const bool converted = utf8_to_cp437(c.utf8, stored, refused);
        EXPECT_EQ(converted, c.refused.empty());
        if (converted) {
            EXPECT_EQ(stored, c.cp437);
            // The way back must give the very input, so a character may not be stored as a merely
            // similar one.
            EXPECT_EQ(cp437_to_utf8(stored), c.utf8);
        } else {
            EXPECT_NE(refused.find(c.refused), std::string::npos) << refused;
        }
    }
    // This variant never refuses: ë becomes 0x89, while €, the newline and the emoji become one
    // question mark each. Marks are counted per character, so the emoji's four bytes still give
    // one.
    EXPECT_EQ(utf8_to_cp437_or_marks("Zoë€\n😀"), "Zo\x89??" "?");
}

// Gives each test a fresh directory holding one pattern file and an empty library directory beside
// it, so the pattern never lies among the library's files.
class NameCharactersInTheTool : public ::testing::Test {
protected:
    fs::path dir;
    // The file name without its extension has 8 + 4 + 3 = 15 characters, too long to store whole,
    // so importing it without --name tests the cut as well.
    std::string pattern;

    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/ostrl-names-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        pattern = (dir / "Gleiter-äöüßxyz.rle").string();
        // The stream is a temporary that closes at the end of the statement, so the pattern is
        // fully written before a test reads it.
        std::ofstream(pattern) << "x = 3, y = 3\nbo$2bo$3o!\n";
        fs::create_directory(dir / "lib");
    }
    void TearDown() override { fs::remove_all(dir); }

    struct Run {
        int status;
        std::string out;
        std::string err;
    };
    // The arguments come by value, so putting --dir in front changes only this copy and not the
    // caller's list.
    Run tool(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"--dir", (dir / "lib").string()});
        std::ostringstream out, err;
        const int status = run_library_tool((dir / "ostrl115-lib").string(), arguments, out, err);
        return {status, out.str(), err.str()};
    }
    // Reads the index file itself and not the output of list, so an error in the conversion for
    // display cannot hide one in the stored bytes.
    std::vector<std::string> stored_names() const {
        std::vector<std::string> names;
        for (const auto& record : library_test::parse_index(read_bytes((dir / "lib" / "OSTRL.NDX").string())))
            names.push_back(record.name);
        return names;
    }
};

TEST_F(NameCharactersInTheTool, ANameIsStoredInCodePage437AndCutOnlyBetweenCharacters) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string stored;
        std::string said;
    };
    // The limit is 13 stored bytes, one per character. "Gleiter-" takes 8, the four letters äöüß
    // take 4, and x is the thirteenth, so y and z fall away. Fourteen ä are 28 bytes of UTF-8 but
    // 14 stored, so 13 of them remain. A cut made on the UTF-8 bytes would keep fewer and could
    // split a letter.
    const Case cases[] = {
        {"--name of 15 characters", {"--name", "Gleiter-äöüßxyz"}, "Gleiter-\x84\x94\x81\xE1x", "Imported \"Gleiter-äöüßx\""},
        {"the file's name", {}, "Gleiter-\x84\x94\x81\xE1x", "Imported \"Gleiter-äöüßx\""},
        {"fourteen two-byte characters", {"--name", "ääääääääääääää"}, std::string(13, '\x84'),
         "Imported \"äääääääääääää\":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#ifdef _WIN32
        // The C++ library reads a Windows file name through the ANSI code
        // page, so a name outside it arrives as "?": the tool's --name has
        // every character.
        if (c.arguments.empty()) continue;
#endif
        // Each case starts without a library, so the index must hold exactly one name afterwards.
        // On the first pass there is nothing to remove, which fs::remove does not treat as an
        // error.
        fs::remove(dir / "lib" / "OSTRL.NDX");
        fs::remove(dir / "lib" / "OSTRL.DAT");
        std::vector<std::string> arguments = {"import", pattern};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Run run = tool(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(stored_names(), std::vector<std::string>{c.stored});
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    }
}

TEST_F(NameCharactersInTheTool, ANewNameThatCannotBeStoredIsRefusedInOneLineAndChangesNothing) {
    // An assertion and not an expectation, since the renames below need an image called "kept" and
    // the snapshots need both files.
    ASSERT_EQ(tool({"import", pattern, "--name", "kept"}).status, 0);
    const Bytes index = read_bytes((dir / "lib" / "OSTRL.NDX").string());
    const Bytes data = read_bytes((dir / "lib" / "OSTRL.DAT").string());
    // "\x1B" "esc" is in two pieces because e is a hex digit and would extend the escape.
    const std::pair<std::string, std::string> names[] = {
        {"two\nlines", "ostrl115-lib: an image name cannot hold the control character U+000A\n"},
        {"\x1B" "esc", "ostrl115-lib: an image name cannot hold the control character U+001B\n"},
        {"tab\there", "ostrl115-lib: an image name cannot hold the control character U+0009\n"},
        {"euro€", "ostrl115-lib: an image name cannot hold \"€\" (U+20AC), which the program's characters "
                  "(code page 437) lack\n"},
    };
    for (const auto& [name, said] : names) {
        SCOPED_TRACE(name);
        const Run imported = tool({"import", pattern, "--name", name});
        EXPECT_EQ(imported.status, 1);
        // The whole error output is compared, so a second line or a different ending would fail as
        // well.
        EXPECT_EQ(imported.err, said);
        const Run renamed = tool({"rename", "kept", name});
        EXPECT_EQ(renamed.status, 1);
        EXPECT_EQ(renamed.err, said);
        // Checked after each name, so a failure points to the name whose import or rename touched
        // the files.
        EXPECT_EQ(read_bytes((dir / "lib" / "OSTRL.NDX").string()), index);
        EXPECT_EQ(read_bytes((dir / "lib" / "OSTRL.DAT").string()), data);
    }
}

// A name stored by the program (or by an older tool) with any bytes shows as
// the program shows it, in UTF-8, in list, show and export alike.
TEST_F(NameCharactersInTheTool, ListShowAndExportPrintTheNameAsTheProgramShowsIt) {
    const Bytes stream = stream_of_field(field_with({{5, 5}}));
    // Names are given as raw code page bytes, which puts a real 0x0A into the index that the
    // command line could not supply as a newline. Grüße is written second but expected at position
    // 0 below, so positions follow the sorted names.
    write_library((dir / "lib").string(), {{"two\nlines", stream}, {"Gr\x81\xE1" "e", stream}});
    const Run list = tool({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    // The column is padded by characters, not bytes: Grüße is 5 characters plus 10 spaces, and
    // two◙lines is 9 plus 6, 15 in both rows. Counting UTF-8 bytes would shift the columns.
    EXPECT_NE(list.out.find("    0  Grüße          "), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("    1  two◙lines      "), std::string::npos) << list.out;
    const Run show = tool({"show", "Grüße"});
    EXPECT_EQ(show.status, 0) << show.err;
    // rfind with position 0 can match only at the start, so this tests that the output begins with
    // the name.
    EXPECT_EQ(show.out.rfind("Grüße: 1 live cell", 0), 0u) << show.out;
    const Run exported = tool({"export", "two◙lines"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    // The name must stay on one line here; a raw 0x0A would end the #N line after "two".
    EXPECT_NE(exported.out.find("#N two◙lines\n"), std::string::npos) << exported.out;
    // The export imports again under the same stored name.
    const std::string again = (dir / "again.rle").string();
    std::ofstream(again) << exported.out;
    // The original is deleted first, so the name found at the end can only come from the import.
    ASSERT_EQ(tool({"delete", "two◙lines"}).status, 0);
    ASSERT_EQ(tool({"import", again}).status, 0);
    // The file is called again.rle, so the stored name was taken from the #N line, with ◙ turned
    // back into the byte 0x0A.
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"Gr\x81\xE1" "e", "two\nlines"}));
}

}  // namespace
