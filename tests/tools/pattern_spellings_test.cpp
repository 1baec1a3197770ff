// SPDX-License-Identifier: MIT
// What a pattern file may write as golly writes and reads it: the rule
// `Life` wherever a rule stands and a #r line that follows the header,
// coordinates far beyond 32 bits, and a format named by the first line
// whatever the file is called.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/gzip_bytes.h"
#include "tools/pattern_formats.h"
#include "tools/pattern_sources.h"

namespace {

namespace fs = std::filesystem;
using Picture = std::vector<std::string>;

// Draws the cells as height rows of width characters, so a wrong box fails a comparison just as a
// wrong cell does. The at() calls throw for a cell outside the box instead of writing past the
// rows. A cell listed twice leaves the same picture.
Picture picture_of(const Pattern& pattern) {
    Picture rows(static_cast<size_t>(pattern.height), std::string(static_cast<size_t>(pattern.width), '.'));
    for (const auto& [x, y] : pattern.cells) rows.at(static_cast<size_t>(y)).at(static_cast<size_t>(x)) = 'O';
    return rows;
}

// The picture that bo$2bo$3o! spells: one dead and one live cell, two dead and one live, three
// live, with short rows filled up with dead cells.
const Picture GLIDER = {".O.", "..O", "OOO"};

// googletest takes letters, digits and underscores in a parameter's name, so anything else becomes
// an underscore: "Life 1.06 cells" gives Life_1_06_cells. Two descriptions in one suite must
// therefore differ in more than punctuation, as names have to be unique.
std::string test_name(const char* what) {
    std::string name;
    // The cast matters for bytes above 127: isalnum is undefined for negative values, which a
    // plain char may hold.
    for (const char* c = what; *c != 0; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// LIFE and THIS_FIELD both expect the glider and differ in on_field, which must be false for the
// first and true for the second. REFUSED expects the exact message instead.
enum class Read { LIFE, THIS_FIELD, REFUSED };

struct RuleCase {
    const char* what;
    std::string text;
    Read read;
    std::string error;  // the whole message when refused
};

// googletest finds this overload through the namespace of RuleCase and prints the description in
// place of the object's bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.what; }

class RuleSpellings : public testing::TestWithParam<RuleCase> {};

TEST_P(RuleSpellings, AreReadAsGollyReadsThem) {
    const RuleCase& c = GetParam();
    Pattern pattern;
    std::string error;
    // RLE is passed even for the Life 1.05, Life 1.06 and macrocell texts, so those cases also
    // need the first line to outweigh the format given.
    const bool read = parse_pattern(c.text, "t", PatternFormat::RLE, pattern, error);
    if (c.read == Read::REFUSED) {
        EXPECT_FALSE(read);
        // The message carries line and column of the rule itself. In "x = 3, y = 3, rule = Life"
        // 21 characters precede the rule, hence t:1:22; with x = 400 it moves to column 24.
        EXPECT_EQ(error, c.error);
        return;
    }
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(picture_of(pattern), GLIDER);
    EXPECT_EQ(pattern.on_field, c.read == Read::THIS_FIELD);
}

// Where a header and a #r line disagree, the later one counts: B36/S23 followed by Life is read,
// Life followed by B36/S23 is refused. This holds for a #r line between the runs too.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleSpellings,
    testing::Values(
        RuleCase{"RLE header rule Life", "x = 3, y = 3, rule = Life\nbo$2bo$3o!\n", Read::LIFE, ""},
        RuleCase{"RLE header rule Life on this field", "#CXRLE Pos=0,0\nx = 3, y = 3, rule = Life:T320,200+1\nbo$2bo$3o!\n",
                 Read::THIS_FIELD, ""},
        RuleCase{"RLE header rule Life on another grid", "x = 3, y = 3, rule = Life:T10,10\nbo$2bo$3o!\n", Read::REFUSED,
                 "t:1:22: rule Life:T10,10 names a grid other than this field (B3/S23:T320,200+1)"},
        RuleCase{"RLE header rule life in lower case, which golly does not know", "x = 3, y = 3, rule = life\nbo$2bo$3o!\n",
                 Read::REFUSED, "t:1:22: rule life is not Life (B3/S23)"},
        RuleCase{"RLE rule line Life", "#r Life\nbo$2bo$3o!\n", Read::LIFE, ""},
        RuleCase{"RLE rule line after the header gives the rule", "x = 3, y = 3, rule = B36/S23\n#r B3/S23\nbo$2bo$3o!\n",
                 Read::LIFE, ""},
        RuleCase{"RLE rule line Life after a header of another rule",
                 "x = 3, y = 3, rule = HighLife\n#r Life\nbo$2bo$3o!\n", Read::LIFE, ""},
        RuleCase{"RLE header after a rule line gives the rule", "#r B36/S23\nx = 3, y = 3, rule = Life\nbo$2bo$3o!\n",
                 Read::LIFE, ""},
        RuleCase{"RLE rule line of another rule after the header", "x = 3, y = 3, rule = Life\n#r B36/S23\nbo$2bo$3o!\n",
                 Read::REFUSED, "t:2:4: rule B36/S23 is not Life (B3/S23)"},
        RuleCase{"RLE rule line of another rule inside the runs", "x = 3, y = 3\nbo$\n#r B36/S23\n2bo$3o!\n",
                 Read::REFUSED, "t:3:4: rule B36/S23 is not Life (B3/S23)"},
        RuleCase{"RLE header of another rule and too large, its rule named first",
                 "x = 400, y = 3, rule = B36/S23\nbo$2bo$3o!\n", Read::REFUSED,
                 "t:1:24: rule B36/S23 is not Life (B3/S23)"},
        RuleCase{"Life 1.05 rule line Life", "#Life 1.05\n#R Life\n#P -1 -1\n.*\n..*\n***\n", Read::LIFE, ""},
        // Life 1.05 gives no place on the field: its cells go where any Life pattern goes.
        RuleCase{"Life 1.05 rule line Life on this field's ring", "#Life 1.05\n#R Life:T320,200+1\n.*\n..*\n***\n",
                 Read::LIFE, ""},
        RuleCase{"Life 1.06 rule line Life", "#Life 1.06\n#R Life\n1 0\n2 1\n0 2\n1 2\n2 2\n", Read::LIFE, ""},
        RuleCase{"macrocell rule line Life", "[M2] (golly 3.3)\n#R Life\n$$..*$...*$.***$$$$\n4 1 0 0 0\n", Read::LIFE,
                 ""},
        RuleCase{"macrocell rule line of a rule named like Life", "[M2] (golly 3.3)\n#R LifeHistory\n*\n4 1 0 0 0\n",
                 Read::REFUSED, "t:2:4: rule LifeHistory is not Life (B3/S23)"}),
    [](const testing::TestParamInfo<RuleCase>& case_info) { return test_name(case_info.param.what); });

// An empty picture is what marks a refusal, so this table cannot describe a file that is read as a
// pattern without cells.
struct FarCase {
    const char* what;
    std::string text;
    Picture cells;      // empty when refused
    std::string error;  // the whole message when refused
};

void PrintTo(const FarCase& c, std::ostream* os) { *os << c.what; }

class FarCoordinates : public testing::TestWithParam<FarCase> {};

TEST_P(FarCoordinates, AreReadAsTheWideNumbersTheyAre) {
    const FarCase& c = GetParam();
    Pattern pattern;
    std::string error;
    const bool read = parse_pattern(c.text, "t", PatternFormat::RLE, pattern, error);
    if (c.cells.empty()) {
        EXPECT_FALSE(read);
        EXPECT_EQ(error, c.error);
        return;
    }
    ASSERT_TRUE(read) << error;
    // The picture is relative to the pattern's own box, so the distance from the origin drops out:
    // columns -1000000001 and -1000000000 in one row give just "OO".
    EXPECT_EQ(picture_of(pattern), c.cells);
}

// The size in a refusal counts both ends: from -3000000000 to 3000000000 is 6000000001 columns. An
// RLE header is held to its stated size even when the runs give a single cell. The number -10^18
// itself is still read.
INSTANTIATE_TEST_SUITE_P(
    Coordinates, FarCoordinates,
    testing::Values(
        FarCase{"Life 1.06 cells just beyond a billion", "#Life 1.06\n-1000000001 5\n-1000000000 5\n", {"OO"}, ""},
        FarCase{"Life 1.06 cells beyond 32 bits", "#Life 1.06\n4294967296 -4294967296\n4294967297 -4294967295\n",
                {"O.", ".O"}, ""},
        FarCase{"Life 1.06 cells near 10^18", "#Life 1.06\n-1000000000000000000 999999999999999999\n"
                                              "-999999999999999999 999999999999999999\n", {"OO"}, ""},
        FarCase{"Life 1.06 cells too far apart for the field", "#Life 1.06\n-3000000000 0\n3000000000 0\n", {},
                "t: 6000000001 x 1 does not fit the 320 x 200 field"},
        FarCase{"Life 1.06 number beyond what is read", "#Life 1.06\n0 0\n12345678901234567890 0\n", {},
                "t:3:1: the number 12345678901234567890 lies beyond 10^18 either way, the farthest this tool reads"},
        FarCase{"Life 1.06 line of one number", "#Life 1.06\n5\n", {}, "t:2:2: expected a cell as two numbers: x y"},
        FarCase{"Life 1.05 block placed beyond 32 bits", "#Life 1.05\n#P -3000000000 7\n**\n", {"OO"}, ""},
        FarCase{"Life 1.05 block placed beyond what is read", "#Life 1.05\n#P 0 -99999999999999999999\n**\n", {},
                "t:2:1: the number -99999999999999999999 lies beyond 10^18 either way, the farthest this tool reads"},
        FarCase{"RLE position golly writes for a pattern that travelled", "#CXRLE Pos=-3000000000,7\nx = 3, y = 3\n"
                                                                          "bo$2bo$3o!\n", GLIDER, ""},
        FarCase{"RLE position beyond what is read", "#CXRLE Pos=1,99999999999999999999\nx = 3, y = 3\nbo$2bo$3o!\n", {},
                "t:1:14: the number 99999999999999999999 lies beyond 10^18 either way, the farthest this tool reads"},
        FarCase{"RLE header beyond 32 bits", "x = 3000000000, y = 1\no!\n", {},
                "t: 3000000000 x 1 does not fit the 320 x 200 field"}),
    [](const testing::TestParamInfo<FarCase>& case_info) { return test_name(case_info.param.what); });

// A far position of this field's ring still says where on the field the
// pattern stands, and one off the field is refused there.
TEST(FarCoordinatesOnTheField, APositionBeyond32BitsIsOffTheField) {
    Pattern pattern;
    std::string error;
    ASSERT_TRUE(parse_pattern("#CXRLE Pos=-3000000000,7\nx = 1, y = 1, rule = B3/S23:T320,200+1\no!\n", "t",
                              PatternFormat::RLE, pattern, error))
        << error;
    EXPECT_TRUE(pattern.on_field);
    // The sign shows that the position was not cut to 32 bits, where -3000000000 would wrap to the
    // positive 1294967296.
    EXPECT_LT(pattern.field_x, 0);
}

// Gives each test a fresh directory and removes it with its files afterwards, so names can be
// reused between tests.
class FirstLineFiles : public testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // This has to be a writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/ostrl-first-line-XXXXXX";
        // A fatal failure here makes googletest skip the test body, so nothing is written relative
        // to an empty dir.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary that is closed at the end of its statement, so the bytes are in
    // the file before the path is returned. Binary mode and the string's own length keep gzip data
    // intact, zero bytes included.
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
};

// The first line chooses the reader whatever the name; gzip is known by its
// bytes; the name without .gz and the extension names the image.
TEST_F(FirstLineFiles, ChoosesTheReaderWhateverTheExtension) {
    const std::string rle = "x = 3, y = 3\nbo$2bo$3o!\n";
    // The 8 x 8 leaf starts with two empty rows and an empty column, and the node line sets it in
    // a larger square. The expected picture is still the bare glider, so the empty margin must be
    // cut off.
    const std::string macrocell = "[M2] (golly 3.3)\n$$..*$...*$.***$$$$\n4 1 0 0 0\n";
    struct Case {
        const char* file;
        std::string bytes;
        const char* name;  // the image's name when the file gives none
    };
    // Covers names without an extension, with one that names no format, and with a fitting one.
    // For packed.txt.gz two endings go: first .gz, then .txt.
    const Case cases[] = {
        {"l106.txt", "#Life 1.06\n1 0\n2 1\n0 2\n1 2\n2 2\n", "l106"},
        {"glider", rle, "glider"},
        {"glider-plain", ".O.\n..O\nOOO\n", "glider-plain"},
        {"glider-commented", "#C a glider\nbo$2bo$3o!\n", "glider-commented"},
        {"tree.txt", macrocell, "tree"},
        {"packed", gzip_of(rle), "packed"},
        {"packed.txt.gz", gzip_of("#Life 1.05\n.*\n..*\n***\n"), "packed"},
        {"glider.rle.gz", gzip_of(rle), "glider"},
        {"glider.mc.gz", gzip_of(macrocell), "glider"},
        {"glider.life", "#Life 1.05\n.*\n..*\n***\n", "glider"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = write(c.file, c.bytes);
        Pattern pattern;
        std::string error;
        // Stops the whole test at the first file that cannot be read, since an unread pattern has
        // no picture to compare; the trace above names that file.
        ASSERT_TRUE(read_pattern_file(path, pattern, error)) << error;
        EXPECT_EQ(picture_of(pattern), GLIDER);
        // The path still has the temporary directory in front, which must not show up in the name.
        EXPECT_EQ(fallback_name(path), c.name);
    }
}

// The counterpart of the test above: the same runs without a header or a # line, under names that
// give no format. Packing them with gzip changes nothing.
TEST_F(FirstLineFiles, NoFormatNamedByLineOrExtensionIsRefusedAsBefore) {
    for (const char* file : {"runs.txt", "runs", "runs.gz"}) {
        SCOPED_TRACE(file);
        // Wrapping file in a string compares the characters; comparing the bare pointers would
        // not.
        const std::string bytes = std::string(file) == "runs.gz" ? gzip_of("bo$2bo$3o!\n") : "bo$2bo$3o!\n";
        const std::string path = write(file, bytes);
        Pattern pattern;
        std::string error;
        EXPECT_FALSE(read_pattern_file(path, pattern, error));
        // The message starts with the path as passed in and gives no line or column, unlike the
        // refusals of the parser.
        EXPECT_EQ(error, path + ": not a pattern file this tool reads (.rle, .cells, .lif, .life, .mc, each also .gz)");
    }
}

}  // namespace
