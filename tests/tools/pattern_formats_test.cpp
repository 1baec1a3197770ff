// SPDX-License-Identifier: MIT
// The pattern file readers on small hand-written files, and the RLE of a
// whole field read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/library_bytes.h"
#include "tools/pattern_formats.h"

namespace {

namespace fs = std::filesystem;
using Picture = std::vector<std::string>;

// The pattern's box, row by row: 'O' live, '.' dead.
Picture picture_of(const Pattern& pattern) {
    // Cells count from the top left of the box, so width and height alone size the picture. The
    // at() calls below throw for a cell outside the box, which fails the test instead of writing
    // past a row.
    Picture rows(static_cast<size_t>(pattern.height), std::string(static_cast<size_t>(pattern.width), '.'));
    for (const auto& [x, y] : pattern.cells) rows.at(static_cast<size_t>(y)).at(static_cast<size_t>(x)) = 'O';
    return rows;
}

// The glider looks different when mirrored or with its rows and columns swapped, so a reader that
// mixes up x and y cannot produce this picture by chance.
const Picture GLIDER = {".O.", "..O", "OOO"};

using Parser = bool (*)(const std::string&, const std::string&, Pattern&, std::string&);

// One text a reader must accept. The readers share one signature (text, label for messages,
// pattern, error), which lets a single table hold cases for five of them.
struct ReadCase {
    const char* what;
    Parser parse;
    std::string text;
    Picture cells;
    // The name the reader must set; empty where the text gives none. An apgcode is its own name.
    std::string name;
};

// Every case goes into a pattern that already holds a name and a cell, so the readers must replace
// old contents as well as read the text.
TEST(PatternFormatsReaders, ReadTheTrickyPartsOfEachFormat) {
    // In "o3$bo!" the 3$ ends row 0 and skips two more, so the second cell lands in row 3. In the
    // last apgcode, w, x and y0 stand for 2, 3 and 4 empty columns, which puts the digits 1 in
    // columns 0, 3, 7 and 12; z starts the next strip, five rows down, and y3 skips 7 columns
    // there. In the Life 1.05 blocks at -2 -1 and 3 -1 the leftmost live cell is at x = -1, so
    // that column becomes column 0 of the picture.
    const ReadCase cases[] = {
        {"RLE with header and rule", parse_rle, "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n", GLIDER, ""},
        {"RLE header without spaces, rule in lower case", parse_rle, "x=3,y=3,rule=b3/s23\nbo$2bo$3o!", GLIDER, ""},
        {"RLE rule written survival first", parse_rle, "x = 3, y = 3, rule = 23/3\nbo$2bo$3o!", GLIDER, ""},
        {"RLE without a rule", parse_rle, "x = 3, y = 3\nbo$2bo$3o!", GLIDER, ""},
        {"RLE without a header", parse_rle, "bo$2bo$3o!", GLIDER, ""},
        {"RLE run counts on $ skip empty rows", parse_rle, "x = 2, y = 4\no3$bo!", {"O.", "..", "..", ".O"}, ""},
        {"RLE line broken inside a run count", parse_rle, "x = 12, y = 1\n1\n2o!", {std::string(12, 'O')}, ""},
        {"RLE whitespace between all tokens", parse_rle, "x = 3, y = 3\n b o $\t2 b o\n$ 3 o ! ", GLIDER, ""},
        {"RLE ! ends it early", parse_rle, "x = 1, y = 1\no! 3o$3o and words\n5o", {"O"}, ""},
        {"RLE comments and the name line", parse_rle,
         "#N Glider  \n#C The smallest spaceship.\n#O someone\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!", GLIDER,
         "Glider"},
        {"RLE comment line inside the runs", parse_rle, "x = 3, y = 3\nbo$2bo$\n#C between rows\n3o!", GLIDER, ""},
        {"RLE with CR LF line ends", parse_rle, "#N Glider\r\nx = 3, y = 3\r\nbo$2bo$\r\n3o!\r\n", GLIDER,
         "Glider"},
        {"RLE box of the live cells, not of the header", parse_rle, "x = 9, y = 4\n$3b2o$4bo!", {"OO", ".O"}, ""},
        {"RLE body wider than the header's x", parse_rle, "x = 1, y = 2\no$3o!", {"O..", "OOO"}, ""},
        {"RLE dead rows after the last live row", parse_rle, "x = 3, y = 2\n3o$2$!", {"OOO"}, ""},
        {"plaintext", parse_plaintext, "!Name: Glider\n!A comment.\n.O.\n..O\nOOO\n", GLIDER, "Glider"},
        {"plaintext with * and short rows", parse_plaintext, "*\n\n..*  \r\n", {"O..", "...", "..O"}, ""},
        {"plaintext comment between rows", parse_plaintext, ".O.\n!between\n..O\nOOO", GLIDER, ""},
        {"Life 1.06 with negative coordinates", parse_life106, "#Life 1.06\n0 -1\n1 0\n-1 1\n0 1\n1 1\n", GLIDER, ""},
        {"Life 1.06 with blanks, comments and a repeated cell", parse_life106,
         "#Life 1.06\r\n#D a comment\n  5   7 \n\n6\t7\n5 7\n", {"OO"}, ""},
        {"Life 1.05 in blocks placed around the middle, with a rule line", parse_life105,
         "#Life 1.05\n#D Two blocks\n#R 23/3\n#P -2 -1\n.*\n..*\n#P 3 -1\n**\n", {"O...OO", ".O...."}, ""},
        {"Life 1.05 rows before any #P start at 0 0, blank lines are no rows", parse_life105,
         "#life 1.05\r\n#N\n*\n\n*.*  \n#P 1 -1\n*\n#P\n.*\n", {".O.", "OO.", "O.O"}, ""},
        {"Life 1.05 rule written as B3/S23, blocks that overlap", parse_life105,
         "#Life 1.05\n#R B3/S23\n#P 0 0\n*.*\n#P 0 0\n.*\n", {"OOO"}, ""},
        {"apgcode of a spaceship", parse_apgcode, "xq4_153", {"OOO", "..O", ".O."}, "xq4_153"},
        {"apgcode over two strips with runs of empty columns", parse_apgcode, "xp2_1w1x1y01zy31", 
         {"O..O...O....O", ".............", ".............", ".............", ".............", ".......O....."},
         "xp2_1w1x1y01zy31"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pattern pattern;
        // Leftovers on purpose: a reader that only added to the pattern would show a cell too many
        // or keep this name where the text has none.
        pattern.name = "left over";
        pattern.cells = {{1, 1}};
        std::string error;
        ASSERT_TRUE(c.parse(c.text, "t", pattern, error)) << error;
        EXPECT_EQ(picture_of(pattern), c.cells);
        EXPECT_EQ(pattern.name, c.name);
        // No text in this table carries a position line, so none of these patterns may claim a
        // place on the field.
        EXPECT_FALSE(pattern.on_field);
    }
}

// One text a reader must refuse, with the message it must give for it.
struct ErrorCase {
    const char* what;
    Parser parse;
    std::string text;
    std::string error;  // the whole message
};

// Besides being refused, each text must give its exact message, so a change of wording or of a
// counted column has to be made here too.
TEST(PatternFormatsReaders, RefuseWhatIsNotALifePatternOfThisFieldInOneLine) {
    const ErrorCase cases[] = {
        {"a letter that is no Life cell", parse_rle, "x = 3, y = 3\nbo$2bq$3o!",
         "t:2:6: unexpected character 'q' (Life's cells are b dead, o live)"},
        {"a state of a rule with more states", parse_rle, "x = 2, y = 1\n2A!",
         "t:2:2: unexpected character 'A' (Life's cells are b dead, o live)"},
        {"punctuation among the runs", parse_rle, "2o#!", "t:1:3: unexpected character '#'"},
        {"a rule other than Life", parse_rle, "x = 1, y = 1, rule = B36/S23\no!",
         "t:1:22: rule B36/S23 is not Life (B3/S23)"},
        {"Life on another grid", parse_rle, "x = 1, y = 1, rule = B3/S23:T100,100\no!",
         "t:1:22: rule B3/S23:T100,100 names a grid other than this field (B3/S23:T320,200+1)"},
        {"a header wider than the field", parse_rle, "x = 400, y = 10\no!", "t: 400 x 10 does not fit the 320 x 200 field"},
        {"cells wider than the field", parse_rle, "o319bo!", "t: 321 x 1 does not fit the 320 x 200 field"},
        {"cells taller than the field", parse_rle, "o200$o!", "t: 1 x 201 does not fit the 320 x 200 field"},
        {"a run longer than memory", parse_rle, "999999999o$999999999o!",
         "t: 999999999 x 2 does not fit the 320 x 200 field"},
        {"a run count beyond any field", parse_rle, "x = 1, y = 1\n$ 12345678901o!", "t:2:3: run count too large"},
        {"a run count of 0", parse_rle, "2o$0o!", "t:1:4: a run count of 0"},
        {"a run count at the end", parse_rle, "2o$2\n", "t:1:4: a run count with nothing to repeat"},
        {"a run count before !", parse_rle, "2o3!", "t:1:3: a run count with nothing to repeat"},
        {"a header without y", parse_rle, "x = 3\n3o!", "t:1:1: the header needs both x and y"},
        {"a header field nobody knows", parse_rle, "x = 3, z = 4\n3o!", "t:1:8: unknown header field 'z'"},
        {"a header size that is no number", parse_rle, "x = a, y = 1\no!", "t:1:5: expected a size for x"},
        {"a broken position line", parse_rle, "#CXRLE Pos=1\nx = 1, y = 1\no!", "t:1:13: expected Pos=X,Y"},
        {"an empty RLE file", parse_rle, "", "t: the file is empty"},
        {"an RLE file of blank lines", parse_rle, "\n  \r\n\t\n", "t: the file is empty"},
        {"an RLE file of comments", parse_rle, "#N nothing\n#C at all\n", "t: no pattern, only comments"},
        {"an RLE header and nothing after it", parse_rle, "#N cut\nx = 3, y = 3, rule = B3/S23\n",
         "t:2:28: the pattern ends without its closing '!' (is the file cut short?)"},
        {"an RLE body cut short", parse_rle, "x = 2, y = 3\n2o$2o\n$o",
         "t:3:3: the pattern ends without its closing '!' (is the file cut short?)"},
        {"an RLE of no live cells", parse_rle, "x = 0, y = 0\n!", "t: no live cells"},
        {"an RLE of dead cells only", parse_rle, "x = 3, y = 2\n3b$3b!", "t: no live cells"},
        {"an RLE body taller than its header", parse_rle, "x = 3, y = 2\n3o$3o$\nbo!",
         "t:3:2: a live cell in row 3, below the header's y = 2"},
        {"plaintext with a stray character", parse_plaintext, "!Name: x\n.O.\nO.x\n",
         "t:3:3: unexpected character 'x' (. is dead, O is live)"},
        {"plaintext wider than the field", parse_plaintext, std::string(321, 'O'),
         "t: 321 x 1 does not fit the 320 x 200 field"},
        {"plaintext of nothing but its name", parse_plaintext, "!Name: nothing\n", "t: no live cells"},
        {"plaintext of dead cells", parse_plaintext, "...\n...\n", "t: no live cells"},
        {"an empty plaintext file", parse_plaintext, "", "t: the file is empty"},
        {"Life 1.06 without its first line", parse_life106, "\n0 0\n",
         "t:2:1: not a Life 1.06 file: its first line is '0 0'"},
        {"Life 1.05 is another format", parse_life106, "#Life 1.05\n#P 0 0\n.O\n",
         "t:1:1: not a Life 1.06 file: its first line is '#Life 1.05'"},
        {"a first line quoted in short, bytes shown", parse_life106, std::string("\x01") + std::string(50, 'x'),
         "t:1:1: not a Life 1.06 file: its first line is '\\x01" + std::string(39, 'x') + "...'"},
        {"Life 1.06 of its first line alone", parse_life106, "#Life 1.06\n#D nothing\n", "t: no live cells"},
        {"an empty Life 1.06 file", parse_life106, "  \n", "t: the file is empty"},
        {"Life 1.05 without its first line", parse_life105, "#P 0 0\n*\n",
         "t:1:1: not a Life 1.05 file: its first line is '#P 0 0'"},
        {"Life 1.05 with another rule", parse_life105, "#Life 1.05\n#R 23/36\n#P 0 0\n**\n",
         "t:2:1: rule 23/36 is not Life (23/3, Life's own rule)"},
        {"Life 1.05 with a block place that is no place", parse_life105, "#Life 1.05\n#P 1\n*\n",
         "t:2:1: expected #P X Y, the top left of a block of rows"},
        {"Life 1.05 with a third number on #P", parse_life105, "#Life 1.05\n#P 1 2 3\n*\n",
         "t:2:1: expected #P X Y, the top left of a block of rows"},
        {"Life 1.05 with a cell written as O", parse_life105, "#Life 1.05\n#P 0 0\n*O*\n",
         "t:3:2: unexpected character 'O' (. is dead, * is live)"},
        {"Life 1.05 of descriptions only", parse_life105, "#Life 1.05\n#D nothing here\n#N\n", "t: no live cells"},
        {"Life 1.05 blocks too far apart", parse_life105, "#Life 1.05\n#P -200 0\n*\n#P 200 0\n*\n",
         "t: 401 x 1 does not fit the 320 x 200 field"},
        {"an empty apgcode", parse_apgcode, "", "t: an empty apgcode"},
        {"an apgcode of another kind of object", parse_apgcode, "yl144_1_16_afb5f3db909e60548f086e22ee3353ac",
         "t: not a still life, oscillator or spaceship: the code starts with neither xs, xp nor xq"},
        {"an apgcode without its period", parse_apgcode, "xp_7", "t: expected the period after xp, as in xp4_"},
        {"an apgcode without its population", parse_apgcode, "xs_0",
         "t: expected the population after xs, as in xs4_"},
        {"the apgcode of nothing", parse_apgcode, "xs0_0", "t: no live cells"},
        {"an apgcode without its _", parse_apgcode, "xq4153", "t: expected '_' after xq4153, before the cells"},
        {"an apgcode without cells", parse_apgcode, "xp2_", "t: no cells after '_'"},
        {"an apgcode with a character outside the format", parse_apgcode, "xp2_7A",
         "t: character 6: unexpected character 'A' (the cells are written with 0-9 and a-z)"},
        {"an apgcode ending in y", parse_apgcode, "xs2_3y", "t: character 6: 'y' needs a count 0-9 or a-z after it"},
        {"an apgcode with y and no count", parse_apgcode, "xs2_y_3",
         "t: character 5: 'y' needs a count 0-9 or a-z after it"},
        {"an apgcode ending in z", parse_apgcode, "xq4_15z", "t: character 7: 'z' after the cells"},
        {"an apgcode starting with z", parse_apgcode, "xs4_z33", "t: character 5: 'z' before the cells"},
        {"an apgcode of empty columns", parse_apgcode, "xp2_0w0", "t: no live cells"},
        {"an apgcode whose cells are not its population", parse_apgcode, "xs5_33",
         "t: the cells are 4, but xs5 says 5"},
        {"an apgcode wider than the field", parse_apgcode, "xs2_1yzyzyzyzyzyzyzyzyz1",
         "t: 353 x 1 does not fit the 320 x 200 field"},
        {"Life 1.06 with half a cell", parse_life106, "#Life 1.06\n1 2\n3 x\n", "t:3:3: expected a cell as two numbers: x y"},
        {"Life 1.06 cells too far apart", parse_life106, "#Life 1.06\n-200 0\n200 0\n",
         "t: 401 x 1 does not fit the 320 x 200 field"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pattern pattern;
        std::string error;
        EXPECT_FALSE(c.parse(c.text, "t", pattern, error));
        // The whole text is compared, not a piece of it, which also shows that nothing is added
        // after the one message.
        EXPECT_EQ(error, c.error);
    }
}

// Gives each test a temporary directory of its own for pattern files, needed where the choice of
// reader depends on a file's name.
class PatternFormatsFiles : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char pattern[] = "/tmp/ostrl-patterns-XXXXXX";
        // A failed assertion in SetUp keeps the test body from running, so no file is written
        // relative to an empty dir.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps CR LF and the byte order mark exactly as given. The stream is a temporary
    // that closes at the end of its statement, so the file is complete when the path is returned.
    // The errors of read_pattern_file start with that same path, which lets tests build the
    // expected message from it.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
};

// The upper case .RLE shows that case does not matter in an extension, and .lif and .life lead to
// the same reader.
TEST_F(PatternFormatsFiles, TheExtensionChoosesTheReader) {
    // One glider in each format; each text is malformed in the other two.
    const std::pair<const char*, const char*> files[] = {
        {"glider.rle", "bo$2bo$3o!"},
        {"glider.RLE", "bo$2bo$3o!"},
        {"glider.cells", ".O.\n..O\nOOO\n"},
        {"glider.lif", "#Life 1.06\n1 0\n2 1\n0 2\n1 2\n2 2\n"},
        {"glider.life", "#Life 1.06\n1 0\n2 1\n0 2\n1 2\n2 2\n"},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        Pattern pattern;
        std::string error;
        // With the wrong reader the parse itself would fail, so success already shows that the
        // right one was chosen; the picture then shows that it read the cells correctly.
        ASSERT_TRUE(read_pattern_file(write(name, text), pattern, error)) << error;
        EXPECT_EQ(picture_of(pattern), GLIDER);
    }
}

// The cases cover what can stand before the telling line or be part of it: a blank line before
// #Life 1.05, a byte order mark, and an RLE known only by its #C comment or its header.
TEST_F(PatternFormatsFiles, TheFirstLineOutweighsTheExtension) {
    // Each text would be malformed in the format its extension names.
    const std::pair<const char*, const char*> files[] = {
        {"life105.lif", "#Life 1.05\n#D a glider\n#P -1 -1\n.*\n..*\n***\n"},
        {"life105.rle", "\n#Life 1.05\n#P 0 0\n.*\n..*\n***\n"},
        {"life106.cells", "#Life 1.06\n1 0\n2 1\n0 2\n1 2\n2 2\n"},
        {"rle-header.cells", "x = 3, y = 3\nbo$2bo$3o!"},
        {"rle-comment.lif", "#C a glider\nbo$2bo$3o!"},
        {"plaintext-name.rle", "!Name: glider\n.O.\n..O\nOOO\n"},
        {"plaintext-rows.life", ".O.\n..O\nOOO\n"},
        {"bom-life105.cells", "\xEF\xBB\xBF#Life 1.05\r\n.*\r\n..*\r\n***\r\n"},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        Pattern pattern;
        std::string error;
        ASSERT_TRUE(read_pattern_file(write(name, text), pattern, error)) << error;
        EXPECT_EQ(picture_of(pattern), GLIDER);
    }
    // A first line that names nothing leaves the choice to the extension.
    Pattern pattern;
    std::string error;
    // "0 0" could be a line of Life 1.06 cells but does not announce the format. The file is
    // therefore refused, and the wording of the error tells which reader the extension .lif
    // picked.
    const std::string lif = write("rows.lif", "0 0\n");
    EXPECT_FALSE(read_pattern_file(lif, pattern, error));
    EXPECT_EQ(error, lif + ":1:1: not a Life 1.06 file: its first line is '0 0'");
    // Pasted text has no extension, so the caller passes the format to fall back on. These runs
    // have neither header nor comment to name it, so the argument decides.
    ASSERT_TRUE(parse_pattern("bo$2bo$3o!", "pasted", PatternFormat::RLE, pattern, error)) << error;
    EXPECT_EQ(picture_of(pattern), GLIDER);
}

// Four failures in the order they can come up: no such file, a directory, an extension no reader
// has, and text the chosen reader refuses. In each of them the message begins with the path.
TEST_F(PatternFormatsFiles, FilesThatCannotBeReadAreNamedInTheError) {
    Pattern pattern;
    std::string error;
    EXPECT_FALSE(read_pattern_file((dir / "missing.rle").string(), pattern, error));
    EXPECT_EQ(error, (dir / "missing.rle").string() + ": No such file or directory");
    // On Linux a directory can be opened for reading and only the read itself fails, so it needs a
    // message of its own; the extension .rle makes sure the name is not the reason for the
    // refusal.
    fs::create_directory(dir / "folder.rle");
    EXPECT_FALSE(read_pattern_file((dir / "folder.rle").string(), pattern, error));
    EXPECT_EQ(error, (dir / "folder.rle").string() + ": is a directory");
    // The text is a good RLE, but its first line has no header or comment to name the format, so
    // neither the name nor the text settles on a reader.
    const std::string text_file = write("glider.txt", "bo$2bo$3o!");
    EXPECT_FALSE(read_pattern_file(text_file, pattern, error));
    EXPECT_EQ(error, text_file + ": not a pattern file this tool reads (.rle, .cells, .lif, .life)");
    const std::string bad = write("bad.rle", "#N bad\nx = 2, y = 1\no?!\n");
    EXPECT_FALSE(read_pattern_file(bad, pattern, error));
    EXPECT_EQ(error, bad + ":3:2: unexpected character '?'");
}

// The field's RLE read back, the box put where the file says.
std::vector<uint8_t> field_of_rle(const std::string& rle) {
    Pattern pattern;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(parse_rle(rle, "field", pattern, error)) << error;
    // An empty field must still parse, unlike other RLE texts of dead cells, which are refused
    // with "no live cells". Having no cells to place, it need not be marked as on the field.
    EXPECT_TRUE(pattern.on_field || pattern.cells.empty());
    std::vector<uint8_t> field(64000, 0);
    // Adds the box's place to the cell's place within the box. With the box at column 10, row 190,
    // the cell (1, 0) goes to 190 * 320 + 11 = 60811. A place past the last byte makes at() throw.
    for (const auto& [x, y] : pattern.cells) field.at(static_cast<size_t>((pattern.field_y + y) * 320 + pattern.field_x + x)) = 0x80;
    return field;
}

// getline drops the line ends, so the lengths and lines compared are without them, and a missing
// newline after the last line makes no difference.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(PatternFormatsFieldRle, NamesThisFieldAndSkipsWhatIsEmpty) {
    // Row 0 gives 2o, the step to row 2 over the empty row gives 2$, and five dead cells before
    // the last live one give 5bo. Dead cells at the end of a row are not written. The position is
    // that of the field's top left in coordinates centred on it: -320/2 and -200/2.
    const std::string rle = field_to_rle(field_with({{0, 0}, {1, 0}, {5, 2}}), "two rows");
    EXPECT_EQ(lines_of(rle), (std::vector<std::string>{"#CXRLE Pos=-160,-100", "#N two rows",
                                                       "x = 320, y = 200, rule = B3/S23:T320,200+1", "2o2$5bo!"}));
    // An empty name leaves out the #N line altogether, and a field without live cells has nothing
    // but the closing mark after its header.
    EXPECT_EQ(lines_of(field_to_rle(std::vector<uint8_t>(64000, 0), "")),
              (std::vector<std::string>{"#CXRLE Pos=-160,-100", "x = 320, y = 200, rule = B3/S23:T320,200+1", "!"}));
}

TEST(PatternFormatsFieldRle, ReadsBackAsTheSameFieldInLinesOfAtMost70) {
    // The fixed seed gives the same soup on every run, so a failure can be repeated; the standard
    // defines the numbers this generator gives.
    std::mt19937 random(7);
    std::vector<uint8_t> soup(64000, 0);
    // About a third of the cells live gives many short runs, and with them many places where a
    // line has to be broken.
    for (uint8_t& cell : soup) cell = random() % 3 == 0 ? 0x80 : 0;
    std::vector<uint8_t> corners(64000, 0);
    // The first and last cell of the top row and of the bottom row (199 * 320 = 63680), where an
    // error of one column or row in the position would show.
    for (int offset : {0, 319, 63680, 63999}) corners[static_cast<size_t>(offset)] = 0x80;
    std::vector<uint8_t> full(64000, 0x80);
    std::vector<uint8_t> edited(64000, 0);
    edited[32000] = 0x0F;  // a cell byte in the middle of an edit is live too
    const std::pair<const char*, std::vector<uint8_t>> fields[] = {
        {"soup", soup}, {"corners", corners}, {"full", full}, {"empty", std::vector<uint8_t>(64000, 0)}};
    for (const auto& [what, field] : fields) {
        SCOPED_TRACE(what);
        const std::string rle = field_to_rle(field, what);
        // The limit holds for the comment and header lines as well as for the runs.
        for (const std::string& line : lines_of(rle)) EXPECT_LE(line.size(), 70u) << line;
        EXPECT_EQ(field_of_rle(rle), field);
    }
    // The edited field cannot go through the loop above, which expects the same bytes back: RLE
    // keeps only live or dead, so 0x0F returns as the plain live byte 0x80.
    std::vector<uint8_t> expected(64000, 0);
    expected[32000] = 0x80;
    EXPECT_EQ(field_of_rle(field_to_rle(edited, "edited")), expected);
}

TEST(PatternFormatsFieldRle, APositionLineOfThisFieldPlacesTheCells) {
    // As another Life program saves a part of this field: the box of the
    // live cells only, its top left given in coordinates centred on the field.
    Pattern pattern;
    std::string error;
    // The field's top left is -160,-100 in these coordinates, so Pos=-150,90 means column -150 +
    // 160 = 10 and row 90 + 100 = 190. The Gen entry after it must not get in the way.
    ASSERT_TRUE(parse_rle("#CXRLE Pos=-150,90 Gen=12\nx = 3, y = 3, rule = B3/S23:T320,200+1\nbo$2bo$3o!", "t",
                          pattern, error))
        << error;
    EXPECT_TRUE(pattern.on_field);
    EXPECT_EQ(pattern.field_x, 10);
    EXPECT_EQ(pattern.field_y, 190);
    EXPECT_EQ(picture_of(pattern), GLIDER);
    // Without this field's rule a position line is the other program's business.
    ASSERT_TRUE(parse_rle("#CXRLE Pos=-150,90\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!", "t", pattern, error));
    EXPECT_FALSE(pattern.on_field);
}

}  // namespace
