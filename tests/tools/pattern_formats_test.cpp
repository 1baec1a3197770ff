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

#include "tests/support/gzip_bytes.h"
#include "tests/support/library_bytes.h"
#include "tools/pattern_formats.h"

namespace {

namespace fs = std::filesystem;
using Picture = std::vector<std::string>;

// The pattern's box, row by row: 'O' live, '.' dead.
Picture picture_of(const Pattern& pattern) {
    // The box comes from the reader's own height and width, while the cells come from a separate
    // list, so comparing the picture checks that the two agree. A box one column too wide shows up
    // as an extra '.' at the end of the rows.
    Picture rows(static_cast<size_t>(pattern.height), std::string(static_cast<size_t>(pattern.width), '.'));
    // Cells are (x, y) pairs counted from the box's top left, so y picks the row before x picks
    // the character. Both lookups use at(): a cell outside the box, or a negative one turned into
    // a huge size_t, throws instead of writing past the strings. A cell listed twice just sets the
    // same 'O' again, so a picture cannot reveal duplicates in the list.
    for (const auto& [x, y] : pattern.cells) rows.at(static_cast<size_t>(y)).at(static_cast<size_t>(x)) = 'O';
    return rows;
}

// Also the expected picture for most formats below. Its cells are (1,0), (2,1), (0,2), (1,2) and
// (2,2), a shape that changes under any mirroring, quarter turn or swap of x and y, so a reader
// that mixes up its axes cannot pass by luck.
const Picture GLIDER = {".O.", "..O", "OOO"};

using Parser = bool (*)(const std::string&, const std::string&, Pattern&, std::string&);

// Macrocell node lines for a chain from a leaf up to `top`: each node holds
// the one below in the corner given (0 NW, 3 SE), so the leaf's cells end
// up in that corner of the chain's last node, whose number is returned.
int chain(std::string& lines, int& count, const std::string& leaf, int corner, int top) {
    // The leaf is a node like the others and takes the next number. A macrocell file writes no
    // numbers down: a node's number is its place among the node lines, counted from 1, with 0
    // standing for an empty square. So `count` must go up exactly once for each line appended
    // here.
    lines += leaf + "\n";
    int below = ++count;
    // A leaf is 8 x 8 cells, which is level 3, so the first node above it is of level 4. With
    // count 0, leaf "*", corner 0 and top 5 the loop appends "4 1 0 0 0" and "5 2 0 0 0", and 3 is
    // returned.
    for (int level = 4; level <= top; ++level) {
        std::string children[4] = {"0", "0", "0", "0"};
        // The other three children stay "0", so the chain has one way down to its leaf. `below` is
        // the number of the line just written, which keeps the rule that a node refers to earlier
        // lines.
        children[corner] = std::to_string(below);
        lines += std::to_string(level) + " " + children[0] + " " + children[1] + " " + children[2] + " " +
                 children[3] + "\n";
        // Has to follow the append: the new line's number becomes the child of the next level, or
        // the result when this was the top level.
        below = ++count;
    }
    return below;
}

// A root of `level` holding a chain of cells in its NW corner's SE corner
// and one in its SE corner's NW corner: two cells diagonally across the
// middle of a square of 2^level cells. With `apart`, both chains end in
// their node's NW corner instead.
std::string tree_across_the_middle(int level, bool apart) {
    // The first line marks the file as macrocell and is no node, so numbering starts at 0 after it
    // and the first leaf becomes node 1.
    std::string lines = "[M2] (golly 3.3)\n";
    int count = 0;
    // Seven $ step down to the leaf's last row and seven dots to its last column, so the live cell
    // is the leaf's SE corner. Following corner 3 upward keeps it in the SE corner of the NW
    // quarter, right beside the middle. With `apart` it follows corner 0 and stays at (7, 7) from
    // the root's top left, far from the middle.
    const int west = chain(lines, count, "$$$$$$$.......*", apart ? 0 : 3, level - 1);
    // Must come after the west chain, because both append to the same lines and share the count.
    // The cell "*" is the NW corner of its leaf and of every node above it, so in the root's SE
    // quarter it lies just past the middle.
    const int east = chain(lines, count, "*", 0, level - 1);
    // The children are in the order NW NE SW SE, so west goes first and east last. For level 200 a
    // chain is one leaf and the levels 4 to 199, 197 lines, which makes this line "200 197 0 0
    // 394". The root is the last node, so nothing needs its number.
    return lines + std::to_string(level) + " " + std::to_string(west) + " 0 0 " + std::to_string(east) + "\n";
}

// One text that a reader has to accept. The parser is called directly, so neither a file name nor
// a guess at the format plays a part, and `cells` is the box of the live cells, which may be
// smaller than the size the text announces.
struct ReadCase {
    const char* what;
    Parser parse;
    std::string text;
    Picture cells;
    // Empty when the text names no pattern. An apgcode has no name line, and there the code itself
    // is expected as the name.
    std::string name;
};

// Success is judged by the picture and the name, not by a list of cells, so the order in which a
// reader stores its cells is free to change.
TEST(PatternFormatsReaders, ReadTheTrickyPartsOfEachFormat) {
    // Two apgcodes traced: in xq4_153 each character is a column of bits, lowest bit on top, so 1,
    // 5 and 3 give rows {0}, {0, 2} and {0, 1}. In xp2_1w1x1y01zy31, w skips 2 columns, x skips 3
    // and y0 skips 4, which puts live cells in columns 0, 3, 7 and 12; z moves down to the next
    // strip of five rows, where y3 skips 7 columns.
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
         "#N Glider\n#C The smallest spaceship.\n#O someone\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!", GLIDER,
         "Glider"},
        {"RLE name line keeps the blanks of the name", parse_rle, "#N  two  \nx = 3, y = 3\nbo$2bo$3o!", GLIDER,
         " two  "},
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
        {"RLE rule spelled without the slash", parse_rle, "x = 3, y = 3, rule = B3S23\nbo$2bo$3o!", GLIDER, ""},
        {"RLE rule survival first, in lower case", parse_rle, "x = 3, y = 3, rule = s23/b3\nbo$2bo$3o!", GLIDER, ""},
        {"RLE rule with its digits in another order", parse_rle, "x = 3, y = 3, rule = B3/S32\nbo$2bo$3o!", GLIDER,
         ""},
        {"RLE rule in the old form, digits out of order", parse_rle, "x = 3, y = 3, rule = 32/3\nbo$2bo$3o!",
         GLIDER, ""},
        {"RLE rule naming every neighbourhood by Hensel's letters", parse_rle,
         "x = 3, y = 3, rule = B3/S2cekain3\nbo$2bo$3o!", GLIDER, ""},
        {"RLE rule followed by words, which golly passes over", parse_rle,
         "x = 3, y = 3, rule = B3/S23 (Conway)\nbo$2bo$3o!", GLIDER, ""},
        {"RLE rule line of Life before the header", parse_rle, "#r b3s23\nx = 3, y = 3\nbo$2bo$3o!", GLIDER, ""},
        {"RLE header rule outweighs an earlier rule line", parse_rle,
         "#r B36/S23\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!", GLIDER, ""},
        {"RLE with CR line ends", parse_rle, "#N Glider\rx = 3, y = 3\rbo$2bo$\r3o!\r", GLIDER, "Glider"},
        {"RLE with all three line ends", parse_rle, "#N Glider\rx = 3, y = 3\r\nbo$2bo$\n3o!", GLIDER, "Glider"},
        {"plaintext with CR line ends", parse_plaintext, "!Name: Glider\r.O.\r..O\rOOO\r", GLIDER, "Glider"},
        {"Life 1.06 with CR line ends and Life's rule", parse_life106,
         "#Life 1.06\r#R B3/S23\r0 -1\r1 0\r-1 1\r0 1\r1 1\r", GLIDER, ""},
        {"Life 1.05 with CR line ends, #N after another rule", parse_life105,
         "#Life 1.05\r#R 34/34\r#N\r#P -1 -1\r.*\r..*\r***\r", GLIDER, ""},
        {"Life 1.05 on this field's ring", parse_life105, "#Life 1.05\n#R B3/S23:T320,200+1\n.*\n..*\n***\n",
         GLIDER, ""},
        {"macrocell of a leaf in a node", parse_macrocell,
         "[M2] (golly 3.3)\n#R B3/S23\n#C a glider\n$$..*$...*$.***$$$$\n4 1 0 0 0\n", GLIDER, ""},
        {"macrocell across the middle of its root", parse_macrocell,
         "[M2] (golly 2.0)\n$$$$$$$.......*\n4 0 0 0 1\n*\n4 3 0 0 0\n5 2 0 0 4\n", {"O.", ".O"}, ""},
        {"macrocell with CR line ends, #G, blank lines and an empty node", parse_macrocell,
         "[M2] (golly 2.0)\r#G 100\r\r*\r4 1 0 0 0\r4 0 0 0 0\r5 2 3 0 0\r", {"O"}, ""},
        {"macrocell node lines with extra blanks and a sixth number, as golly passes over", parse_macrocell,
         "[M2]\n*\n4  1 0 0 0 7\n", {"O"}, ""},
        {"macrocell of Life's rule in another spelling, on this field's ring", parse_macrocell,
         "[M2]\n#R b3s23:T320,200+1\n*\n4 1 1 0 0\n", {"O.......O"}, ""},
        {"macrocell of a tree 200 levels deep, its cells across the middle", parse_macrocell,
         tree_across_the_middle(200, false), {"O.", ".O"}, ""},
        {"macrocell of a tree 62 levels deep, just above the exact boxes", parse_macrocell,
         tree_across_the_middle(62, false), {"O.", ".O"}, ""},
        {"apgcode of a spaceship", parse_apgcode, "xq4_153", {"OOO", "..O", ".O."}, "xq4_153"},
        {"apgcode over two strips with runs of empty columns", parse_apgcode, "xp2_1w1x1y01zy31", 
         {"O..O...O....O", ".............", ".............", ".............", ".............", ".......O....."},
         "xp2_1w1x1y01zy31"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pattern pattern;
        // Name and cells start out filled on purpose. A reader has to replace what the caller's
        // Pattern held before: one that merely appended would add a stray cell to the picture, and
        // one that left the name alone would hand back "left over" where "" is expected.
        pattern.name = "left over";
        pattern.cells = {{1, 1}};
        std::string error;
        // The "t" is the label that opens an error message, standing where a file's path would be.
        // The assertion ends the whole test at the first text refused, since the picture of a
        // failed read would say nothing useful.
        ASSERT_TRUE(c.parse(c.text, "t", pattern, error)) << error;
        EXPECT_EQ(picture_of(pattern), c.cells);
        EXPECT_EQ(pattern.name, c.name);
        // Holds even for the texts whose rule names this field's ring: the ring alone does not
        // place a pattern. That takes a position line as well, which none of these texts has.
        EXPECT_FALSE(pattern.on_field);
    }
}

// One text that a reader has to refuse. There is no expected pattern, because what a failed read
// leaves in the Pattern is not checked.
struct ErrorCase {
    const char* what;
    Parser parse;
    std::string text;
    std::string error;  // the whole message
};

// A message opens with the label, then line and column counted from 1 when one spot is to blame,
// as in t:2:6 for the q of "bo$2bq$3o!". Faults of the whole pattern, such as its size, have the
// label alone, and an apgcode, being a single word, gives a character number instead.
TEST(PatternFormatsReaders, RefuseWhatIsNotALifePatternOfThisFieldInOneLine) {
    // Sizes in the messages follow from the text. "o319bo!" is 1 + 319 + 1 = 321 columns; cells at
    // x = -200 and 200 span 401. In the apgcode, yz skips 4 + 35 = 39 columns, nine of them with a
    // live column at both ends make 353. A text cut short is reported one past its last character:
    // the 27 characters of the header line give column 28.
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
        {"a rule line of another rule before the header", parse_rle, "#r 34/34\nx = 3, y = 3\nbo$2bo$3o!",
         "t:1:4: rule 34/34 is not Life (B3/S23)"},
        {"a rule line of another rule and no header", parse_rle, "#r B36/S23\nbo$2bo$3o!",
         "t:1:4: rule B36/S23 is not Life (B3/S23)"},
        {"a rule line of another rule after the header", parse_rle,
         "x = 3, y = 3, rule = B3/S23\n#r B36/S23\nbo$2bo$3o!", "t:2:4: rule B36/S23 is not Life (B3/S23)"},
        {"a rule line that names nothing", parse_rle, "#r\nbo$2bo$3o!", "t:1:3: an empty rule is not Life (B3/S23)"},
        {"a rule of more states, named before its cells", parse_rle, "x = 2, y = 1, rule = LifeHistory\n2A!",
         "t:1:22: rule LifeHistory is not Life (B3/S23)"},
        {"a rule with blanks, read to its first blank as golly reads it", parse_rle,
         "x = 1, y = 1, rule = B3 / S23\no!", "t:1:22: rule B3 is not Life (B3/S23)"},
        {"an empty rule in the header", parse_rle, "x = 1, y = 1, rule = \no!",
         "t:1:22: an empty rule is not Life (B3/S23)"},
        {"a rule with some neighbourhoods of a count", parse_rle, "x = 1, y = 1, rule = B3/S2-a3\no!",
         "t:1:22: rule B3/S2-a3 is not Life (B3/S23)"},
        {"the ring of another shift", parse_rle, "x = 1, y = 1, rule = B3/S23:T320,200+2\no!",
         "t:1:22: rule B3/S23:T320,200+2 names a grid other than this field (B3/S23:T320,200+1)"},
        {"an RLE with CR line ends cut short", parse_rle, "x = 2, y = 3\r2o$2o\r$o",
         "t:3:3: the pattern ends without its closing '!' (is the file cut short?)"},
        {"Life 1.06 with another rule", parse_life106, "#Life 1.06\n#R 34/34\n0 0\n",
         "t:2:1: rule 34/34 is not Life (23/3, Life's own rule)"},
        {"Life 1.05 whose last rule line is another rule", parse_life105, "#Life 1.05\n#N\n#R 34/34\n#P 0 0\n*\n",
         "t:3:1: rule 34/34 is not Life (23/3, Life's own rule)"},
        {"Life 1.05 with a rule line after its cells", parse_life105, "#Life 1.05\n#P 0 0\n**\n#R B36/S23\n",
         "t:4:1: rule B36/S23 is not Life (23/3, Life's own rule)"},
        {"Life 1.05 on another grid", parse_life105, "#Life 1.05\n#R 23/3:T10,10\n*\n",
         "t:2:1: rule 23/3:T10,10 names a grid other than this field (B3/S23:T320,200+1)"},
        {"macrocell without its first line", parse_macrocell, "*\n4 1 0 0 0\n",
         "t:1:1: not a two-state macrocell file: its first line is '*'"},
        {"macrocell of another rule", parse_macrocell, "[M2]\n#R B36/S23\n*\n4 1 0 0 0\n",
         "t:2:4: rule B36/S23 is not Life (B3/S23)"},
        {"macrocell of more states, named by its rule", parse_macrocell,
         "[M2] (golly 2.0)\n#R JvN29\n1 0 1 1 0\n2 1 0 0 1\n", "t:2:4: rule JvN29 is not Life (B3/S23)"},
        {"macrocell of more states", parse_macrocell, "[M2] (golly 2.0)\n1 0 1 1 0\n2 1 0 0 1\n",
         "t:2:1: a node of level 1: the tree has more states than Life's two (or is of another rule)"},
        {"a node that holds a later node", parse_macrocell, "[M2]\n*\n4 1 0 0 2\n",
         "t:3:1: node 2 refers to node 2, which does not come before it"},
        {"a node that holds a node of the wrong level", parse_macrocell, "[M2]\n*\n4 1 0 0 0\n6 0 0 0 2\n",
         "t:4:1: node 3 of level 6 holds node 2 of level 4, not 5"},
        {"a node of a leaf's level", parse_macrocell, "[M2]\n*\n3 1 0 0 0\n",
         "t:3:1: a node of level 3 (a node holds 16 x 16 cells or more: level 4 up)"},
        {"a leaf wider than 8 cells", parse_macrocell, "[M2]\n........*\n4 1 0 0 0\n",
         "t:2:9: a live cell outside the leaf's 8 x 8 cells"},
        {"a leaf taller than 8 cells", parse_macrocell, "[M2]\n$$$$$$$$*\n4 1 0 0 0\n",
         "t:2:9: a live cell outside the leaf's 8 x 8 cells"},
        {"a leaf with a stray character", parse_macrocell, "[M2]\n*$x\n4 1 1 1 1\n",
         "t:2:3: unexpected character 'x' in a leaf (. is dead, * is live, $ ends a row)"},
        {"a node line cut short", parse_macrocell, "[M2]\n*\n4 1 1 1\n",
         "t:3:8: expected a node: LEVEL NW NE SW SE, five numbers"},
        {"a line that is no node", parse_macrocell, "[M2]\n*\nx = 1\n",
         "t:3:1: unexpected character 'x' (a node is a leaf of . * $ or LEVEL NW NE SW SE)"},
        {"a tree of leaves alone", parse_macrocell, "[M2]\n*\n", "t: the tree has no node above its leaves"},
        {"a tree of empty nodes", parse_macrocell, "[M2]\n*\n4 0 0 0 0\n", "t: no live cells"},
        {"a macrocell header alone", parse_macrocell, "[M2] (golly 3.3)\n#R B3/S23\n", "t: no live cells"},
        {"an empty macrocell file", parse_macrocell, "\n", "t: the file is empty"},
        {"a tree wider than the field", parse_macrocell,
         "[M2]\n*\n4 1 0 0 0\n5 2 0 0 0\n6 3 0 0 0\n7 4 0 0 0\n8 5 0 0 0\n9 6 0 0 0\n10 7 7 0 0\n",
         "t: 513 x 1 does not fit the 320 x 200 field"},
        {"a tree 200 levels deep, its cells far apart", parse_macrocell, tree_across_the_middle(200, true),
         "t: a pattern more than 2305843009213693952 cells across and down does not fit the 320 x 200 field"},
        {"an apgcode of period 0", parse_apgcode, "xp0_33", "t: a period of 0 (a period is 1 or more)"},
        {"a spaceship's apgcode of period 0", parse_apgcode, "xq0_153", "t: a period of 0 (a period is 1 or more)"},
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
        // A fresh Pattern and error for each case, so a message left by one refusal cannot pass
        // for that of the next.
        Pattern pattern;
        std::string error;
        // Expectations rather than assertions: the cases do not depend on one another, so one
        // wrong answer still lets the rest of the table run.
        EXPECT_FALSE(c.parse(c.text, "t", pattern, error));
        // The message is compared to the last character, so a change to a reader's wording, line
        // or column has to be made in the table too. An error that leaves `error` empty fails here
        // as well.
        EXPECT_EQ(error, c.error);
    }
}

// Gives each test its own new directory, so the tests can use the same file names and run side by
// side without meeting each other's files.
class PatternFormatsFiles : public ::testing::Test {
protected:
    // Set by SetUp and removed by TearDown; paths made from it are valid only while the test runs.
    fs::path dir;
    void SetUp() override {
        // mkdtemp replaces the six X in place with characters that make the name unique, so this
        // has to be a writable array and not a pointer to a literal, and the X must stay at the
        // end.
        char pattern[] = "/tmp/ostrl-patterns-XXXXXX";
        // A fatal failure in SetUp makes gtest skip the test body, so no test writes files without
        // a directory of its own.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) {
        // Binary mode keeps CR LF and compressed bytes as given. The stream is a temporary that is
        // closed at the end of this statement, so the file is complete on disk before its path is
        // returned and a reader opens it.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
};

// The spelling glider.RLE is in the table because the extension has to be matched without regard
// to case. Both .lif and .life lead to the Life readers.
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
        // The file is written while the arguments are evaluated, so the read always finds this
        // round's text.
        ASSERT_TRUE(read_pattern_file(write(name, text), pattern, error)) << error;
        EXPECT_EQ(picture_of(pattern), GLIDER);
    }
}

// The table also fixes what counts as the first line: a blank line before "#Life 1.05" is passed
// over, and so are the three bytes of a UTF-8 byte order mark.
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
    // "0 0" is a fine row of Life 1.06 cells but no format's opening, so .lif sends it to the Life
    // 1.06 reader, which then misses its own first line. The refusal therefore shows which reader
    // was chosen.
    const std::string lif = write("rows.lif", "0 0\n");
    EXPECT_FALSE(read_pattern_file(lif, pattern, error));
    // Read from a file, a message opens with the file's path as it was passed in, where the tests
    // above have "t".
    EXPECT_EQ(error, lif + ":1:1: not a Life 1.06 file: its first line is '0 0'");
    // parse_pattern takes text with no file behind it. The format passed in does the extension's
    // part and decides here, since "bo$2bo$3o!" does not say what it is. The Pattern and error are
    // those of the refused read, which must not get in the way.
    ASSERT_TRUE(parse_pattern("bo$2bo$3o!", "pasted", PatternFormat::RLE, pattern, error)) << error;
    EXPECT_EQ(picture_of(pattern), GLIDER);
}

TEST_F(PatternFormatsFiles, CompressedFilesAreReadInTheFormatOfWhatTheyHold) {
    // Cut at byte 20 for the two-member file: "#N Glider" and its line end are 10 bytes and "x =
    // 3, y =" the next 10, so the cut falls inside the header line. Reading the members as
    // separate texts, or just the first of them, would fail.
    const std::string rle = "#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n";
    const std::string compressed_rle = gzip_of(rle);
    // The contents are std::string here and not const char*, because compressed bytes can include
    // zeros, at which a C string would end.
    const std::pair<const char*, std::string> files[] = {
        {"glider.rle.gz", compressed_rle},
        {"glider.RLE.GZ", compressed_rle},
        {"glider.cells.gz", gzip_of("!Name: Glider\n.O.\n..O\nOOO\n")},
        {"glider.lif.gz", gzip_of("#Life 1.06\n#N\n1 0\n2 1\n0 2\n1 2\n2 2\n")},
        {"glider.life.gz", gzip_of("#Life 1.05\n#N Glider\n#P -1 -1\n.*\n..*\n***\n")},
        {"glider.mc.gz", gzip_of("[M2] (golly 3.3)\n#R B3/S23\n$$..*$...*$.***$$$$\n4 1 0 0 0\n")},
        // The first line still outweighs the name, inside as outside.
        {"macrocell-inside.rle.gz", gzip_of("[M2] (golly 3.3)\n$$..*$...*$.***$$$$\n4 1 0 0 0\n")},
        // gzip appends a file as a second member; golly reads on.
        {"two-members.rle.gz", gzip_of(rle.substr(0, 20)) + gzip_of(rle.substr(20))},
        {"trailing-bytes.rle.gz", compressed_rle + "\n\n"},
        // Golly's own collection has a .rle.gz that was never compressed.
        {"not-compressed.rle.gz", rle},
        // And golly inflates a file for what it holds, whatever its name.
        {"compressed.rle", compressed_rle},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        Pattern pattern;
        std::string error;
        // The name loses its .gz before the extension is looked at, in either case, and whether to
        // inflate depends on the bytes: plain text called .rle.gz and compressed text called .rle
        // both have to be read.
        ASSERT_TRUE(read_pattern_file(write(name, bytes), pattern, error)) << error;
        EXPECT_EQ(picture_of(pattern), GLIDER);
    }
}

TEST_F(PatternFormatsFiles, CompressedFilesThatAreDamagedOrTooLargeAreRefusedInOneLine) {
    const std::string compressed = gzip_of("x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n");
    std::string damaged = compressed;
    // A gzip header without optional fields takes 10 bytes, which puts byte 12 in the compressed
    // data behind it. XOR with a value other than 0 is certain to change the byte, and the length
    // stays the same, so this cannot be mistaken for a file cut short.
    damaged[12] = static_cast<char>(damaged[12] ^ 0x55);
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;  // after "t: "
    };
    // The last text is a valid one-cell pattern behind a long comment: 3 + 5000 + 1 + 2 = 5006
    // bytes, over the bound of 4096. It is refused for its inflated size alone.
    const Case cases[] = {
        {"cut short", compressed.substr(0, compressed.size() / 2),
         "the compressed data ends early (is the file cut short?)"},
        {"damaged", damaged, "the compressed data is damaged"},
        {"a pattern that fits inside far too many bytes", gzip_of("#C " + std::string(5000, ' ') + "\no!"),
         "more than 4096 bytes once inflated, far more than a pattern of the field needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pattern pattern;
        std::string error;
        // The last argument is the most bytes the data may inflate to. A small bound lets the test
        // cross it with a few thousand bytes.
        EXPECT_FALSE(parse_pattern_bytes(c.bytes, "t", PatternFormat::RLE, pattern, error, 4096));
        // Only the start is compared, so the message may go on with advice after these words; the
        // next check makes sure that whatever follows stays on the same line.
        EXPECT_TRUE(error.starts_with("t: " + c.error)) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    // Within the bound it is read, and a file of 1000 times its size
    // inflates only as far as the bound before it is refused.
    Pattern pattern;
    std::string error;
    // The counterpart just inside the bound: 3 + 3000 + 1 + 2 = 3006 bytes.
    EXPECT_TRUE(parse_pattern_bytes(gzip_of("#C " + std::string(3000, ' ') + "\no!"), "t", PatternFormat::RLE,
                                    pattern, error, 4096))
        << error;
    // 64 << 20 is 67108864 line ends, 64 MiB, which deflate packs about a thousandfold. The check
    // below makes sure the file really is small, so the refusal cannot rest on its compressed
    // size.
    const std::string bomb = gzip_of(std::string(64 << 20, '\n') + "o!");
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_FALSE(parse_pattern_bytes(bomb, "t", PatternFormat::RLE, pattern, error, 1 << 20));
    // Compared in full this time. The bound is named in the message in the largest unit that fits:
    // 1 << 20 bytes reads as 1 MiB, while 4096 above stays in bytes.
    EXPECT_EQ(error, "t: more than 1 MiB once inflated, far more than a pattern of the field needs");
}

TEST_F(PatternFormatsFiles, FilesThatCannotBeReadAreNamedInTheError) {
    Pattern pattern;
    std::string error;
    // The reason after the path is the system's own text for a missing file, so this expectation
    // depends on the platform's wording.
    EXPECT_FALSE(read_pattern_file((dir / "missing.rle").string(), pattern, error));
    EXPECT_EQ(error, (dir / "missing.rle").string() + ": No such file or directory");
    // The folder has a known extension, so the name cannot be the reason to refuse it. On Linux a
    // directory can be opened for reading and fails only later, which is why it needs an answer of
    // its own.
    fs::create_directory(dir / "folder.rle");
    EXPECT_FALSE(read_pattern_file((dir / "folder.rle").string(), pattern, error));
    EXPECT_EQ(error, (dir / "folder.rle").string() + ": is a directory");
    // The text is a good glider, but its first line names no format and .txt is no known
    // extension, so nothing is left to choose a reader by. The compressed copy further down shows
    // that .txt.gz is judged by .txt in the same way.
    const std::string text_file = write("glider.txt", "bo$2bo$3o!");
    EXPECT_FALSE(read_pattern_file(text_file, pattern, error));
    EXPECT_EQ(error, text_file + ": not a pattern file this tool reads (.rle, .cells, .lif, .life, .mc, each also .gz)");
    const std::string compressed_text = write("glider.txt.gz", gzip_of("bo$2bo$3o!"));
    EXPECT_FALSE(read_pattern_file(compressed_text, pattern, error));
    EXPECT_EQ(error,
              compressed_text + ": not a pattern file this tool reads (.rle, .cells, .lif, .life, .mc, each also .gz)");
    // The fault is on the third line, after a name and a header, to show that the path is joined
    // with the line and column of the whole file and not of the runs alone.
    const std::string bad = write("bad.rle", "#N bad\nx = 2, y = 1\no?!\n");
    EXPECT_FALSE(read_pattern_file(bad, pattern, error));
    EXPECT_EQ(error, bad + ":3:2: unexpected character '?'");
}

// The field's RLE read back, the box put where the file says.
std::vector<uint8_t> field_of_rle(const std::string& rle) {
    Pattern pattern;
    std::string error;
    // An empty field has to be read successfully too, although other RLE texts without live cells
    // are refused with "no live cells".
    EXPECT_TRUE(parse_rle(rle, "field", pattern, error)) << error;
    // Without on_field the position would mean nothing and the cells below would land in the wrong
    // place. A pattern with no cells has nothing to place, so it is let through either way.
    EXPECT_TRUE(pattern.on_field || pattern.cells.empty());
    // 64000 is 320 x 200, one byte per cell, row after row from the top left.
    std::vector<uint8_t> field(64000, 0);
    // Cells count from the box's top left and field_x, field_y say where that lies on the field.
    // With the box at 10, 190, the cell (1, 0) goes to 190 * 320 + 11 = 60811. An offset beyond
    // the 64000 bytes throws.
    for (const auto& [x, y] : pattern.cells) field.at(static_cast<size_t>((pattern.field_y + y) * 320 + pattern.field_x + x)) = 0x80;
    return field;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line ends and gives no extra empty line for one at the very end, so the
    // comparisons below do not tell whether the RLE ends in a line end.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(PatternFormatsFieldRle, NamesThisFieldAndSkipsWhatIsEmpty) {
    // The runs traced: 2o for the cells 0 and 1 of row 0, 2$ to go down to row 2, 5b to column 5
    // and o for its cell. The 318 dead cells after the first run and the empty rows 3 to 199 are
    // not written. Pos is the field's top left in coordinates centred on it: -320/2 and -200/2.
    const std::string rle = field_to_rle(field_with({{0, 0}, {1, 0}, {5, 2}}), "two rows");
    EXPECT_EQ(lines_of(rle), (std::vector<std::string>{"#CXRLE Pos=-160,-100", "#N two rows",
                                                       "x = 320, y = 200, rule = B3/S23:T320,200+1", "2o2$5bo!"}));
    // An empty name leaves out the #N line altogether, and a field with no live cells still gets
    // its position, its header and the closing '!'.
    EXPECT_EQ(lines_of(field_to_rle(std::vector<uint8_t>(64000, 0), "")),
              (std::vector<std::string>{"#CXRLE Pos=-160,-100", "x = 320, y = 200, rule = B3/S23:T320,200+1", "!"}));
}

TEST(PatternFormatsFieldRle, ReadsBackAsTheSameFieldInLinesOfAtMost70) {
    // With a fixed seed the standard's mt19937 gives the same numbers everywhere, so a failure can
    // be repeated.
    std::mt19937 random(7);
    std::vector<uint8_t> soup(64000, 0);
    // About a third of the cells are live, which makes short runs and so a long text, the case
    // that puts the line breaks to the test.
    for (uint8_t& cell : soup) cell = random() % 3 == 0 ? 0x80 : 0;
    std::vector<uint8_t> corners(64000, 0);
    // The four corners: 319 ends row 0, 63680 = 199 * 320 starts the last row and 63999 ends it. A
    // mistake of one in a row or column would move at least one of them.
    for (int offset : {0, 319, 63680, 63999}) corners[static_cast<size_t>(offset)] = 0x80;
    std::vector<uint8_t> full(64000, 0x80);
    std::vector<uint8_t> edited(64000, 0);
    edited[32000] = 0x0F;  // a cell byte in the middle of an edit is live too
    // `edited` is left out, because these fields have to come back byte for byte and its 0x0F does
    // not: the RLE says just live or dead.
    const std::pair<const char*, std::vector<uint8_t>> fields[] = {
        {"soup", soup}, {"corners", corners}, {"full", full}, {"empty", std::vector<uint8_t>(64000, 0)}};
    for (const auto& [what, field] : fields) {
        SCOPED_TRACE(what);
        const std::string rle = field_to_rle(field, what);
        // Applies to the header and name lines as well as the runs. The names in the table are
        // short, so this says nothing about long ones.
        for (const std::string& line : lines_of(rle)) EXPECT_LE(line.size(), 70u) << line;
        EXPECT_EQ(field_of_rle(rle), field);
    }
    // A live cell is read back as 0x80 whatever nonzero byte it was written from. Offset 32000 is
    // the first cell of row 100.
    std::vector<uint8_t> expected(64000, 0);
    expected[32000] = 0x80;
    EXPECT_EQ(field_of_rle(field_to_rle(edited, "edited")), expected);
}

TEST(PatternFormatsFieldRle, APositionLineOfThisFieldPlacesTheCells) {
    // As another Life program saves a part of this field: the box of the
    // live cells only, its top left given in coordinates centred on the field.
    Pattern pattern;
    std::string error;
    ASSERT_TRUE(parse_rle("#CXRLE Pos=-150,90 Gen=12\nx = 3, y = 3, rule = B3/S23:T320,200+1\nbo$2bo$3o!", "t",
                          pattern, error))
        << error;
    EXPECT_TRUE(pattern.on_field);
    // From centred coordinates back to the field's own: -150 + 160 = 10 and 90 + 100 = 190. The
    // Gen field behind the position has to be passed over.
    EXPECT_EQ(pattern.field_x, 10);
    EXPECT_EQ(pattern.field_y, 190);
    // The picture counts from the box, so it is the same glider wherever the position line puts
    // it.
    EXPECT_EQ(picture_of(pattern), GLIDER);
    // Without this field's rule a position line is the other program's business.
    ASSERT_TRUE(parse_rle("#CXRLE Pos=-150,90\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!", "t", pattern, error));
    EXPECT_FALSE(pattern.on_field);
}

}  // namespace
