// SPDX-License-Identifier: MIT
// Numbers, boxes and strings drawn into the text screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/machine/machine.h"
#include "screens/pc.h"
#include "screens/text_draw.h"

namespace {

// Draws into the text screen and compares its whole contents with a copy that the test has changed
// by hand. SetUp fills the screen with a pattern and keeps it in `expected`; a test then calls a
// drawing routine, makes the same change to `expected` through the expect_ helpers, and compares
// the two. A cell that is missing, wrong or written by mistake therefore fails the same
// comparison. The test of the attribute wrapping below zero looks at a single cell instead. A cell
// is two bytes, the character and then its attribute.
constexpr int TEXT_BYTES = TEXT_COLUMNS * TEXT_ROWS * 2;

class TextDrawTest : public ::testing::Test {
protected:
    // text_attr and box_attr are globals that outlive the test, and some tests change them, so
    // both are kept here and put back in TearDown.
    uint16_t saved_text_attr = 0;
    uint16_t saved_box_attr = 0;
    std::vector<uint8_t> expected;

    void SetUp() override {
        machine_reset(nullptr, DEFAULT_DOS_MEMORY, false);
        set_video_mode(MODE_TEXT_80x25);
        saved_text_attr = text_attr;
        saved_box_attr = box_attr;
        // A screen where every cell differs from its neighbours, so that any
        // cell a routine should leave alone shows whether it was touched.
        uint8_t* const text = text_memory();
        for (int cell = 0; cell < TEXT_COLUMNS * TEXT_ROWS; ++cell) {
            // Cell 0 holds 'a' with 0x20 and cell 80, just below it, 'c' with 0x23. As 26 and 7
            // share no factor, a pair of character and attribute returns only after 182 cells, so
            // text moved by a row or a few columns shows too.
            text[cell * 2] = static_cast<uint8_t>('a' + cell % 26);
            text[cell * 2 + 1] = static_cast<uint8_t>(0x20 + cell % 7);
        }
        // Taken after the pattern is complete and before the test draws, since the expect_ helpers
        // only change single cells of this copy.
        expected = screen();
    }
    void TearDown() override {
        text_attr = saved_text_attr;
        box_attr = saved_box_attr;
    }

    // Returns a copy, so later drawing does not change a screen taken earlier.
    static std::vector<uint8_t> screen() { return {text_memory(), text_memory() + TEXT_BYTES}; }
    static uint8_t character(int column, int row) { return text_memory()[(row * 80 + column) * 2]; }
    static uint8_t attribute(int column, int row) { return text_memory()[(row * 80 + column) * 2 + 1]; }

    // What the screen should now hold at (column, row).
    void expect_cell(int column, int row, uint8_t ch, uint8_t attr) {
        // Row 1, column 2 is cell 82, so its character is byte 164 and its attribute byte 165. The
        // index is not checked: the position must lie on the screen, or the write leaves the
        // vector.
        expected[(row * 80 + column) * 2] = ch;
        expected[(row * 80 + column) * 2 + 1] = attr;
    }
    // Leaves the attribute as it was, which is what put_number is expected to do.
    void expect_character(int column, int row, uint8_t ch) { expected[(row * 80 + column) * 2] = ch; }
    // All four coordinates belong to the frame. The loops run strictly between the corners, so the
    // corner characters stay, and nothing inside the frame is changed in `expected`. The whole box
    // must lie on the screen.
    void expect_box(int left, int top, int right, int bottom, uint8_t attr) {
        expect_cell(left, top, 218, attr);
        expect_cell(right, top, 191, attr);
        expect_cell(left, bottom, 192, attr);
        expect_cell(right, bottom, 217, attr);
        for (int column = left + 1; column < right; ++column) {
            expect_cell(column, top, 196, attr);
            expect_cell(column, bottom, 196, attr);
        }
        for (int row = top + 1; row < bottom; ++row) {
            expect_cell(left, row, 179, attr);
            expect_cell(right, row, 179, attr);
        }
    }
};

struct NumberCase {
    uint16_t value;
    uint8_t digits;
    const char* shown;
};

class TextDrawNumber : public TextDrawTest, public ::testing::WithParamInterface<NumberCase> {};

// The digit count is exact, not a minimum: 42 in four digits gets leading zeros, while 345 in two
// loses its highest digit and shows 45. 65535 is the largest value the type holds.
INSTANTIATE_TEST_SUITE_P(TextDraw, TextDrawNumber,
                         ::testing::Values(NumberCase{42, 4, "0042"}, NumberCase{345, 2, "45"},
                                           NumberCase{0, 5, "00000"}, NumberCase{65535, 5, "65535"},
                                           NumberCase{7, 3, "007"}));

TEST_P(TextDrawNumber, WritesExactlyTheDigitsAndKeepsTheAttributes) {
    const NumberCase& c = GetParam();
    put_number(30, 12, c.value, c.digits);
    for (int i = 0; c.shown[i] != 0; ++i) expect_character(30 + i, 12, static_cast<uint8_t>(c.shown[i]));
    EXPECT_EQ(screen(), expected) << c.shown;
}

TEST_F(TextDrawTest, BoxHasCornersAndEdgesAndAnUntouchedInside) {
    // The single checks that follow name the part of the frame that is wrong; the comparison of
    // the whole screen at the end covers the remaining cells.
    draw_box(10, 5, 20, 9, 0x1E);
    EXPECT_EQ(character(10, 5), 218);
    EXPECT_EQ(character(20, 5), 191);
    EXPECT_EQ(character(10, 9), 192);
    EXPECT_EQ(character(20, 9), 217);
    EXPECT_EQ(character(15, 5), 196);
    EXPECT_EQ(character(15, 9), 196);
    EXPECT_EQ(character(10, 7), 179);
    EXPECT_EQ(character(20, 7), 179);
    EXPECT_EQ(attribute(20, 9), 0x1E);
    expect_box(10, 5, 20, 9, 0x1E);
    EXPECT_EQ(screen(), expected);  // inside and outside as they were
}

struct TextCase {
    const char* name;
    const char* text;
    // A minimum, not a limit: "Hello" with width 2 is still written in full, and "Hi" with width 6
    // gets four blanks after it.
    uint8_t width;
    const char* written;  // what the cells from the column on hold afterwards
};

// GoogleTest finds this by its name and argument types and uses it to print the case in messages.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextDrawText : public TextDrawTest, public ::testing::WithParamInterface<TextCase> {};

INSTANTIATE_TEST_SUITE_P(TextDraw, TextDrawText,
                         ::testing::Values(TextCase{"NarrowerThanText", "Hello", 2, "Hello"},
                                           TextCase{"ZeroWidth", "Hello", 0, "Hello"},
                                           TextCase{"SameWidth", "Hello", 5, "Hello"},
                                           TextCase{"BlankFilled", "Hi", 6, "Hi    "},
                                           TextCase{"OnlyBlanks", "", 3, "   "}),
                         [](const ::testing::TestParamInfo<TextCase>& param_info) { return std::string(param_info.param.name); });

TEST_P(TextDrawText, WritesTheWholeTextAndBlanksToTheWidth) {
    const TextCase& c = GetParam();
    put_text(5, 3, 0x4E, c.text, c.width);
    for (int i = 0; c.written[i] != 0; ++i) expect_cell(5 + i, 3, static_cast<uint8_t>(c.written[i]), 0x4E);
    EXPECT_EQ(screen(), expected);
}

TEST_F(TextDrawTest, HighCharactersTakeTheAttributeOneLower) {
    // The literal is split after \xC4 because a hex escape takes in as many hex digits as follow,
    // and the 'A' would become part of it. Five characters with width 7 leave two blanks.
    put_text(0, 0, 0x5F, "\xC4"
                         "A\xFF\x80\x7F",
             7);
    // The limit lies between 127 and 128: 0x7F keeps 0x5F, while 0x80, 0xC4 and 0xFF get 0x5E. The
    // filling blanks count as low characters.
    const uint8_t attributes[] = {0x5E, 0x5F, 0x5E, 0x5E, 0x5F, 0x5F, 0x5F};
    const uint8_t characters[] = {196, 'A', 255, 128, 127, ' ', ' '};
    for (int i = 0; i < 7; ++i) expect_cell(i, 0, characters[i], attributes[i]);
    EXPECT_EQ(screen(), expected);
}

TEST_F(TextDrawTest, TheLowerAttributeWrapsAroundFromZero) {
    // One less than 0x00 in a byte is 0xFF. Width 0 adds no blanks, so the one character is all
    // that is written.
    put_text(0, 1, 0x00, "\xC4", 0);
    EXPECT_EQ(character(0, 1), 196);
    EXPECT_EQ(attribute(0, 1), 0xFF);
}

TEST_F(TextDrawTest, LabelUsesTheLowByteOfTextAttrAndNoBlanks) {
    // Only 0x34 may reach the screen; the high byte 0x12 must not show up in a cell.
    text_attr = 0x1234;
    put_label(40, 20, "Go");
    expect_cell(40, 20, 'G', 0x34);
    expect_cell(41, 20, 'o', 0x34);
    EXPECT_EQ(screen(), expected);
}

TEST_F(TextDrawTest, BoxedTextFramesTheTextWithAGapOnEachSide) {
    // The position is the frame's top left corner, not the text's: three characters give a frame
    // over columns 10 to 16, with the text two columns in and one row down. The text's attribute
    // comes before the frame's.
    boxed_text(10, 4, 0x1F, 0x2E, "Abc");
    expect_box(10, 4, 16, 6, 0x2E);  // n + 4 columns wide, three rows high
    expect_cell(12, 5, 'A', 0x1F);
    expect_cell(13, 5, 'b', 0x1F);
    expect_cell(14, 5, 'c', 0x1F);
    EXPECT_EQ(screen(), expected);  // columns 11 and 15 of the middle row too
}

struct CentredCase {
    const char* text;
    int left;
    int right;
};

class TextDrawCentred : public TextDrawTest, public ::testing::WithParamInterface<CentredCase> {};

// Both boxes have an odd width, so they cannot sit exactly in the middle of 80 columns, and the
// spare column goes to the left. Eleven characters need 15 columns: 33 stay free on the left and
// 32 on the right.
INSTANTIATE_TEST_SUITE_P(TextDraw, TextDrawCentred,
                         ::testing::Values(CentredCase{"Active Mode", 33, 47}, CentredCase{"Edit mode", 34, 46}));

TEST_P(TextDrawCentred, BoxIsCentredInTheCurrentAttributes) {
    const CentredCase& c = GetParam();
    text_attr = 0x0B;
    box_attr = 0x14;
    centred_boxed_text(8, c.text);
    expect_box(c.left, 8, c.right, 10, 0x14);
    for (int i = 0; c.text[i] != 0; ++i) expect_cell(c.left + 2 + i, 9, static_cast<uint8_t>(c.text[i]), 0x0B);
    EXPECT_EQ(screen(), expected) << c.text;
}

TEST_F(TextDrawTest, TextAndNumbersRunOnIntoTheNextRow) {
    // Column 78 leaves room for two cells in row 2. The width counts on across the row's end, so
    // "CD" and the two blanks fill columns 0 to 3 of row 3.
    put_text(78, 2, 0x07, "ABCD", 6);
    put_number(79, 10, 123, 3);
    expect_cell(78, 2, 'A', 0x07);
    expect_cell(79, 2, 'B', 0x07);
    expect_cell(0, 3, 'C', 0x07);
    expect_cell(1, 3, 'D', 0x07);
    expect_cell(2, 3, ' ', 0x07);
    expect_cell(3, 3, ' ', 0x07);
    expect_character(79, 10, '1');
    expect_character(0, 11, '2');
    expect_character(1, 11, '3');
    EXPECT_EQ(screen(), expected);
}

TEST_F(TextDrawTest, NothingIsWrittenPastTheLastCell) {
    // The bytes that follow text memory in the machine show a stray write.
    set_cursor_position(5, 6);
    hide_cursor();
    // Only two cells are left from column 78 of the last row, so both the text and the width of
    // 200 have to be cut there.
    put_text(78, 24, 0x07, "ABCDEFGHIJ", 200);
    put_number(79, 24, 12345, 200);
    draw_box(70, 23, 200, 250, 0x1E);
    boxed_text(60, 24, 0x1F, 0x2E, "Far below");
    put_text(0, 200, 0x07, "Off the screen", 20);
    EXPECT_EQ(machine.cursor_row, 5);
    EXPECT_EQ(machine.cursor_column, 6);
    EXPECT_FALSE(machine.cursor_visible);

    // The changes are replayed in the order of the calls, since these areas overlap: the frames
    // drawn later cover the text and the digit in the last row.
    expect_cell(78, 24, 'A', 0x07);
    expect_cell(79, 24, 'B', 0x07);
    expect_character(79, 24, '0');  // the lowest digit of 200 lands last
    // The box: its top row and left column on screen, its right side beyond.
    expect_cell(70, 23, 218, 0x1E);
    // The box's top edge runs from column 70 to 200 and so continues into the next row: cells 1911
    // to 1999 are row 23 from column 71 on and all of row 24.
    for (int column = 71; column < 80; ++column) expect_cell(column, 23, 196, 0x1E);
    for (int column = 0; column < 80; ++column) expect_cell(column, 24, 196, 0x1E);
    expect_cell(70, 24, 179, 0x1E);
    // boxed_text's frame top on row 24 and the rest of it beyond the screen.
    expect_cell(60, 24, 218, 0x2E);
    // Nine characters make a frame 13 columns wide, from 60 to 72. Its top edge also covers the
    // piece of the first box's left side at column 70.
    for (int column = 61; column < 72; ++column) expect_cell(column, 24, 196, 0x2E);
    expect_cell(72, 24, 191, 0x2E);
    EXPECT_EQ(screen(), expected);
}

}  // namespace
