// SPDX-License-Identifier: MIT
// The edit mode driven in-process by keys and mouse motion: the cursor and
// its mark, the pen, the eraser, the shapes, clear and fill, the zoom window
// kept away from the cursor, and what leaving hands back to the main loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <string>
#include <vector>

#include "engine/generation.h"
#include "host/machine/default_palette.h"
#include "play/edit_mode.h"
#include "screens/input.h"
#include "screens/palette.h"
#include "tests/support/program_fixture.h"

namespace {

using Field = std::vector<uint8_t>;

// Cells and picture share this layout, row after row of 320. Nothing is checked or wrapped here,
// so x must be 0 to 319 and y 0 to 199. The largest offset, 63999, still fits the 16-bit entries
// of the live list.
int offset_of(int x, int y) { return y * 320 + x; }

// What the program showed between two events.
struct Look {
    Field cells;
    Field picture;
    int x = 0;
    int y = 0;
    // The whole list is copied, not just what the last event added. It equals the additions only
    // in a test that starts with an empty list, as the shape tests do.
    std::vector<uint16_t> appended;  // A_ALIVE as far as live_cells goes
    int32_t zoom_source = 0;
    uint8_t zoom_side = 0;
};

// A Look is no input at all: the host takes it out of the queue itself and the edit mode never
// learns of it.
enum class EventKind { Key, Motion, Look };

struct Event {
    EventKind kind;
    uint16_t keystroke;  // a KeyCode is also a valid BIOS keystroke
    int dx;
    int dy;
};

Event key(KeyCode code) { return {EventKind::Key, code, 0, 0}; }
Event motion(int dx, int dy) { return {EventKind::Motion, 0, dx, dy}; }
Event look() { return {EventKind::Look, 0, 0, 0}; }

// One key event is made for each character, so "D6" is two events. The cast to an unsigned byte
// keeps a character above 127 from turning into a negative code.
std::vector<Event> keys(const std::string& text) {
    std::vector<Event> events;
    for (char c : text) events.push_back(key(static_cast<uint8_t>(c)));
    return events;
}

std::vector<Event> repeated(KeyCode code, int times) { return std::vector<Event>(static_cast<size_t>(times), key(code)); }

// The left list is taken by value and extended, so neither operand changes and the events keep
// their order from left to right.
std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Keys and motion in one queue, handed out in their order: a key to the
// keyboard test, a motion to the next read of the motion counters. A look
// records the state at the next request for input, after the event before it.
class EditHost : public Host {
public:
    std::deque<Event> events;
    // Filled in the order the looks stand in the queue. Index 0 is the look that edit() puts at
    // entry, so a test's own first look is index 1.
    std::vector<Look> looks;

    // A motion at the front leaves the keyboard empty, which sends the edit mode on to the mouse.
    // An empty queue means that RETURN did not end the mode. The exception then fails the test,
    // where returning without a key could leave the loop running for good.
    void feed_keyboard(bool wait) override {
        take_looks();
        if (events.empty()) throw std::string("the edit mode asks for input after the last event");
        if (events.front().kind == EventKind::Key) {
            machine.keyboard.push_back(events.front().keystroke);
            events.pop_front();
            return;
        }
        // A blocking keyboard read can't notice the mouse, so the queued motion could never be
        // delivered from here. Throwing shows at once that the mode waited for a key where it
        // should have polled both devices.
        if (wait) throw std::string("a blocking read meets mouse motion");
    }
    // Motion is added to the counters, as a mouse driver does, so movement not yet read is not
    // lost. An empty queue is no error here, because the keyboard side reports it at the next
    // request.
    void feed_mouse() override {
        take_looks();
        if (events.empty() || events.front().kind != EventKind::Motion) return;
        machine.mouse_mickeys_x += events.front().dx;
        machine.mouse_mickeys_y += events.front().dy;
        events.pop_front();
    }
    bool read_line(std::string&) override { return false; }
    // Time moves on by one at each call, so a loop that waits for the clock to advance comes to an
    // end, and every run sees the same times.
    uint32_t clock_ms() override { return ++now; }
    uint32_t bios_ticks() override { return 0; }
    int64_t calendar_time() override { return 0; }

private:
    uint32_t now = 0;
    // Both feeds call this first. By the time the mode asks for input it has finished the event
    // before, so the globals hold that event's full result. Looks that stand next to each other
    // all record the same state. The arrays are copied because the program goes on changing them.
    void take_looks() {
        while (!events.empty() && events.front().kind == EventKind::Look) {
            Look seen;
            seen.cells.assign(A_CELLS, A_CELLS + 64000);
            seen.picture.assign(vga_frame_buffer(), vga_frame_buffer() + 64000);
            seen.x = cursor_x;
            seen.y = cursor_y;
            seen.appended.assign(A_ALIVE, A_ALIVE + live_cells);
            seen.zoom_source = zoom_source;
            seen.zoom_side = zoom_side;
            looks.push_back(std::move(seen));
            events.pop_front();
        }
    }
};

class EditModeTest : public ProgramFixture {
protected:
    EditHost input;

    // The cursor and the zoom settings are globals that outlive one use of the edit mode, so each
    // test has to set them again. The host is replaced after the base set-up, so that input comes
    // from the queue whatever that set-up installed. The window of 40 cells at scale 3 is 120
    // pixels wide, the number later tests calculate with.
    void SetUp() override {
        ProgramFixture::SetUp();
        machine.host = &input;
        mouse_present = 1;
        move_dx = move_dy = 0;
        cursor_x = 160;
        cursor_y = 100;
        edit_zoom_shown = 0;
        zoom_cells = 40;
        zoom_scale = 3;
        zoom_side = ZOOM_LEFT;
        zoom_source = 100 * 320 + 160;
        density = DEFAULT_DENSITY;
    }

    // Runs the edit mode over the events, a look at entry first, RETURN last.
    void edit(const std::vector<Event>& events) {
        // A test may call this more than once, so looks of the earlier run are dropped. References
        // got from entry() or last() do not survive the next call.
        input.looks.clear();
        input.events.assign({look()});
        input.events.insert(input.events.end(), events.begin(), events.end());
        // RETURN must come last, since it is what ends run_edit_mode(). A look placed just before
        // it is still taken, at the request that fetches RETURN.
        input.events.push_back(key(KEY_RETURN));
        run_edit_mode();
    }
    const Look& entry() const { return input.looks.front(); }
    // With no look among the test's events this is the entry look itself.
    const Look& last() const { return input.looks.back(); }

    // Read after edit() this is the field as the mode left it, without the cursor mark. The looks
    // show it while the mode still runs, with the mark.
    Field cells_now() const { return Field(A_CELLS, A_CELLS + 64000); }
    Field picture_now() const { return Field(vga_frame_buffer(), vga_frame_buffer() + 64000); }

    // Live cells with a picture in some birth colour, as generations leave it.
    void seed(std::initializer_list<std::pair<int, int>> points) {
        for (auto [x, y] : points) {
            // The live list is left alone, so a test that needs the seeded cells in it calls
            // rebuild_alive() itself. The picture gets 77, which is not the cell byte 0x80, so a
            // test can tell whether entering really redrew it.
            A_CELLS[offset_of(x, y)] = CELL_ALIVE;
            vga_frame_buffer()[offset_of(x, y)] = 77;
        }
    }
};

// Offsets whose cell byte carries mark bits.
std::vector<int> marked(const Field& cells) {
    std::vector<int> found;
    // Life is bit 7 and the cursor mark is the low four bits: 0x8F is a live cell under the
    // cursor, 0x0F a dead one, and 0x80 a live cell without the mark.
    for (int i = 0; i < 64000; ++i)
        if ((cells[i] & 0x0F) != 0) found.push_back(i);
    return found;
}

// ---- toggle_cell and the other single-cell operations -----------------------

using EditCellTest = ProgramFixture;

// The byte starts as live with the mark. Toggling gives 0x8F ^ 0x80 = 0x0F, so the mark survives,
// and the picture receives the whole cell byte.
TEST_F(EditCellTest, ToggleFlipsBitSevenOnlyAndAppendsEveryTime) {
    A_CELLS[offset_of(7, 9)] = 0x8F;
    toggle_cell(7, 9);
    EXPECT_EQ(A_CELLS[offset_of(7, 9)], 0x0F);
    EXPECT_EQ(vga_frame_buffer()[offset_of(7, 9)], 0x0F);
    toggle_cell(7, 9);
    EXPECT_EQ(A_CELLS[offset_of(7, 9)], 0x8F);
    EXPECT_EQ(vga_frame_buffer()[offset_of(7, 9)], 0x8F);
    // The cell died, then lived: both are in the list.
    ASSERT_EQ(live_cells, 2);
    EXPECT_EQ(A_ALIVE[0], offset_of(7, 9));
    EXPECT_EQ(A_ALIVE[1], offset_of(7, 9));
}

TEST_F(EditCellTest, ToggleAfterGenerationsAppendsBehindTheListOfTheField) {
    // A blinker, three generations on: upright. The steps leave the list to
    // be asked for; the toggle asks before it appends.
    place({{100, 50}, {101, 50}, {102, 50}});
    // A blinker turns at each generation, so an odd number of steps leaves it upright in column
    // 101, rows 49 to 51.
    for (int generation = 0; generation < 3; ++generation) next_generation();
    toggle_cell(7, 9);
    toggle_cell(101, 50);
    ASSERT_EQ(live_cells, 5);
    const std::vector<uint16_t> list(A_ALIVE, A_ALIVE + live_cells);
    // The three cells of the field come first, in the order of their offsets, then the two
    // toggles. (101, 50) stands there twice: once as a live cell of the field and once for the
    // toggle that killed it. Entries are thus neither unique nor all live.
    const std::vector<uint16_t> expected = {static_cast<uint16_t>(offset_of(101, 49)),
                                            static_cast<uint16_t>(offset_of(101, 50)),
                                            static_cast<uint16_t>(offset_of(101, 51)),
                                            static_cast<uint16_t>(offset_of(7, 9)),
                                            static_cast<uint16_t>(offset_of(101, 50))};
    EXPECT_EQ(list, expected);
}

TEST_F(EditCellTest, ToggleDrawsIntoTheDrawTarget) {
    draw_target = A_BACKUP;
    toggle_cell(3, 4);
    EXPECT_EQ(backup[offset_of(3, 4)], 0x80);
    EXPECT_EQ(vga_frame_buffer()[offset_of(3, 4)], 0);
}

TEST_F(EditCellTest, ToggleFillsTheLastEntryThenSkipsTheAppend) {
    // Only the count is set, one short of full, so the first toggle takes the last entry. The
    // second must neither write past the array nor move the count, or the list's end would no
    // longer match its storage.
    live_cells = static_cast<uint16_t>(ALIVE_CAPACITY - 1);
    toggle_cell(1, 0);
    EXPECT_EQ(live_cells, ALIVE_CAPACITY);
    EXPECT_EQ(alive[ALIVE_CAPACITY - 1], 1);
    toggle_cell(2, 0);
    EXPECT_EQ(live_cells, ALIVE_CAPACITY);
    EXPECT_EQ(alive[ALIVE_CAPACITY - 1], 1);
    EXPECT_EQ(A_CELLS[2], CELL_ALIVE);  // the cell itself still changes
}

struct WrapCase {
    int x, y;            // as a shape computes them
    int field_x, field_y;  // the cell of the ring they name
};

class EditWrapTest : public ProgramFixture, public ::testing::WithParamInterface<WrapCase> {};

// Coordinates are passed as signed 16-bit numbers because shapes calculate positions such as y - 2
// without checking them. The cell, the picture and the list must all use the same wrapped offset,
// and the final count proves that no second cell was touched.
TEST_P(EditWrapTest, OffsetsBeyondTheFieldGoRoundTheRing) {
    const WrapCase c = GetParam();
    toggle_cell(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
    const int offset = offset_of(c.field_x, c.field_y);
    EXPECT_EQ(A_CELLS[offset], CELL_ALIVE);
    EXPECT_EQ(vga_frame_buffer()[offset], CELL_ALIVE);
    ASSERT_EQ(live_cells, 1);
    EXPECT_EQ(A_ALIVE[0], offset);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), CELL_ALIVE), 1);
}

// The wrap works on the offset, y * 320 + x taken round 64000, and not on x and y apart. (-1, 0)
// is -1 and becomes 63999, which is (319, 199). (-2, 5) is 1598, the cell (318, 4) in the row
// above, and (321, 5) is 1921, the cell (1, 6).
INSTANTIATE_TEST_SUITE_P(Edit, EditWrapTest,
                         ::testing::Values(WrapCase{5, -1, 5, 199}, WrapCase{11, -2, 11, 198},
                                           WrapCase{7, 200, 7, 0}, WrapCase{12, 201, 12, 1},
                                           WrapCase{-1, 0, 319, 199}, WrapCase{320, 199, 0, 0},
                                           WrapCase{-2, 5, 318, 4}, WrapCase{321, 5, 1, 6}));

// The eraser's outline is only drawn, so a live cell beneath it must stay alive. Erasing a cell
// has to clear both arrays, or the picture would go on showing a dead cell.
TEST_F(EditCellTest, EraseClearsBothAndTheBoxMarkOnlyThePicture) {
    place({{10, 10}, {11, 10}});
    erase_cell(10, 10);
    mark_box_cell(11, 10);
    EXPECT_EQ(A_CELLS[offset_of(10, 10)], 0);
    EXPECT_EQ(vga_frame_buffer()[offset_of(10, 10)], 0);
    EXPECT_EQ(A_CELLS[offset_of(11, 10)], CELL_ALIVE);
    EXPECT_EQ(vga_frame_buffer()[offset_of(11, 10)], ERASER_COLOUR);
}

// ---- entering and leaving ---------------------------------------------------

TEST_F(EditModeTest, EnteringShowsTheCellBytesOnTheScreenWithTheCursorMark) {
    seed({{160, 100}, {5, 5}, {300, 190}});
    vga_frame_buffer()[offset_of(50, 50)] = 200;  // a stray pixel of an old picture
    // These three are set to values the edit mode must not keep, so the checks below prove that
    // entering resets them.
    zoom_on = true;
    draw_target = A_BACKUP;
    engine_picture = A_BACKUP;
    edit({});
    EXPECT_FALSE(zoom_on);
    EXPECT_EQ(draw_target, vga_frame_buffer());
    EXPECT_EQ(engine_picture, vga_frame_buffer());
    // The expected picture is built from the cell bytes alone. It therefore demands that the
    // seeded 77s have become 0x80 and that the stray 200 has gone.
    Field expected(64000, 0);
    expected[offset_of(5, 5)] = 0x80;
    expected[offset_of(300, 190)] = 0x80;
    expected[offset_of(160, 100)] = 0x8F;
    EXPECT_TRUE(entry().cells == expected);
    EXPECT_TRUE(entry().picture == expected);
}

TEST_F(EditModeTest, ADeadCursorCellShowsColourFifteen) {
    edit({});
    EXPECT_EQ(entry().cells[offset_of(160, 100)], 15);
    EXPECT_EQ(entry().picture[offset_of(160, 100)], 15);
    EXPECT_EQ(marked(entry().cells), std::vector<int>{offset_of(160, 100)});
}

TEST_F(EditModeTest, LeavingHandsBackCleanCellsTheLifePaletteAndARebuiltList) {
    set_video_mode(MODE_VGA_256_KEEP);  // the default colours, as D leaves them
    seed({{10, 10}, {200, 150}});
    rebuild_alive();
    // A glider, then a block under the cursor: the marked cell is live at the end.
    edit(keys("g") + repeated(KEY_DOWN, 5) + keys("B"));
    EXPECT_EQ(draw_target, vga_frame_buffer());
    EXPECT_EQ(engine_picture, vga_frame_buffer());
    EXPECT_FALSE(zoom_on);
    const Field now = cells_now();
    // Collected by rising offset and without repeats, the form a rebuilt list must have. The
    // toggles of the glider and the block only append, so the list the mode was using can't pass
    // this comparison.
    std::vector<uint16_t> live;
    for (int i = 0; i < 64000; ++i) {
        ASSERT_TRUE(now[i] == 0 || now[i] == 0x80) << "offset " << i << " holds " << int(now[i]);
        if (now[i] != 0) live.push_back(static_cast<uint16_t>(i));
    }
    // Five steps down take the cursor to (160, 105), and the block's first cell lies under it. It
    // was 0x8F during the edit, so 0x80 shows that leaving took the mark away and kept the life.
    EXPECT_EQ(now[offset_of(160, 105)], 0x80);
    EXPECT_TRUE(picture_now() == now);
    // The sizes have to agree before the comparison below, which walks as many entries of the list
    // as were collected here.
    ASSERT_EQ(live_cells, live.size());
    EXPECT_TRUE(std::equal(live.begin(), live.end(), A_ALIVE));
    // The gradient is set: entry 128 no longer has its BIOS colour, and
    // setting the gradient once more changes nothing.
    EXPECT_NE(machine.dac[128][0], VGA_DEFAULT_PALETTE[128][0]);
    const auto dac = machine.dac;
    set_life_palette();
    EXPECT_EQ(machine.dac, dac);
}

TEST_F(EditModeTest, TheCursorIsKeptForTheNextUse) {
    edit(repeated(KEY_RIGHT, 3) + repeated(KEY_DOWN, 2));
    EXPECT_EQ(cursor_x, 163);
    EXPECT_EQ(cursor_y, 102);
    // The second run makes no move, so the mark it shows on entry can only come from the position
    // the first run left.
    edit({});
    EXPECT_EQ(marked(entry().cells), std::vector<int>{offset_of(163, 102)});
}

// ---- moving the cursor ------------------------------------------------------

struct MoveCase {
    const char* name;
    int start_x, start_y;
    std::vector<Event> events;
    int x, y;
    bool marked;  // the eraser's square clears the mark along with the cells
};

class EditMoveTest : public EditModeTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(EditMoveTest, TheCursorEndsWhereExpected) {
    const MoveCase& c = GetParam();
    cursor_x = static_cast<int16_t>(c.start_x);
    cursor_y = static_cast<int16_t>(c.start_y);
    // The mark is gone once the mode is left, so it has to be read from a look just before RETURN.
    // The cursor globals keep their values and are read afterwards.
    edit(c.events + std::vector<Event>{look()});
    EXPECT_EQ(cursor_x, c.x) << c.name;
    EXPECT_EQ(cursor_y, c.y) << c.name;
    if (c.marked) {
        // Exactly one marked cell is demanded, so a mark left behind on the way fails as surely as
        // a missing one.
        EXPECT_EQ(marked(last().cells), std::vector<int>{offset_of(c.x, c.y)}) << c.name;
        EXPECT_EQ(last().picture[offset_of(c.x, c.y)] & 0x0F, 0x0F) << c.name;
    }
}

// Digit keys move by a step that starts at 5 and that + and - change by one. It may go below zero,
// which turns the direction round: seven times - gives -2, so 2 moves from 100 up to 98. Each axis
// stops at its own edge, as 1 from (3, 197) ends at (0, 199). With the eraser on, the limits are
// 299 and 179, because its box reaches 20 cells further, to 319 and 199.
INSTANTIATE_TEST_SUITE_P(
    Edit, EditMoveTest,
    ::testing::Values(
        MoveCase{"7", 160, 100, keys("7"), 155, 95, true}, MoveCase{"8", 160, 100, keys("8"), 160, 95, true},
        MoveCase{"9", 160, 100, keys("9"), 165, 95, true}, MoveCase{"4", 160, 100, keys("4"), 155, 100, true},
        MoveCase{"6", 160, 100, keys("6"), 165, 100, true}, MoveCase{"1", 160, 100, keys("1"), 155, 105, true},
        MoveCase{"2", 160, 100, keys("2"), 160, 105, true}, MoveCase{"3", 160, 100, keys("3"), 165, 105, true},
        MoveCase{"0 and 5", 160, 100, keys("05"), 160, 100, true},
        MoveCase{"Home", 160, 100, {key(KEY_HOME)}, 159, 99, true},
        MoveCase{"Up", 160, 100, {key(KEY_UP)}, 160, 99, true},
        MoveCase{"PgUp", 160, 100, {key(KEY_PGUP)}, 161, 99, true},
        MoveCase{"Left", 160, 100, {key(KEY_LEFT)}, 159, 100, true},
        MoveCase{"Right", 160, 100, {key(KEY_RIGHT)}, 161, 100, true},
        MoveCase{"End", 160, 100, {key(KEY_END)}, 159, 101, true},
        MoveCase{"Down", 160, 100, {key(KEY_DOWN)}, 160, 101, true},
        MoveCase{"PgDn", 160, 100, {key(KEY_PGDN)}, 161, 101, true},
        MoveCase{"mouse", 160, 100, {motion(3, -3), motion(-1, 0)}, 162, 97, true},
        MoveCase{"step 7", 160, 100, keys("++6"), 167, 100, true},
        MoveCase{"step 0", 160, 100, keys("-----6739"), 160, 100, true},
        MoveCase{"step -1", 160, 100, keys("------6"), 159, 100, true},
        MoveCase{"step -2 down", 160, 100, keys("-------2"), 160, 98, true},
        MoveCase{"right edge", 318, 100, repeated(KEY_RIGHT, 3), 319, 100, true},
        MoveCase{"right edge by 6", 317, 100, keys("6"), 319, 100, true},
        MoveCase{"left edge", 2, 100, keys("4"), 0, 100, true},
        MoveCase{"top", 160, 0, {key(KEY_UP)}, 160, 0, true},
        MoveCase{"top left corner", 0, 0, {key(KEY_HOME)}, 0, 0, true},
        MoveCase{"bottom", 160, 199, {key(KEY_DOWN)}, 160, 199, true},
        MoveCase{"bottom left by 1", 3, 197, keys("1"), 0, 199, true},
        MoveCase{"mouse past the left edge", 50, 100, {motion(-100, 0)}, 0, 100, true},
        MoveCase{"eraser right edge", 295, 100, keys("E") + repeated(KEY_RIGHT, 6), 299, 100, false},
        MoveCase{"eraser bottom", 100, 175, keys("E2"), 100, 179, false},
        MoveCase{"eraser then pen down keeps the limits", 295, 100, keys("ED") + repeated(KEY_RIGHT, 6), 299,
                 100, true},
        MoveCase{"eraser then pen up keeps the limits", 100, 170, keys("EU2222"), 100, 179, true},
        MoveCase{"eraser off frees the edge", 295, 100, keys("EE") + repeated(KEY_RIGHT, 6), 301, 100, true}),
    [](const ::testing::TestParamInfo<MoveCase>& test) {
        std::string name = test.param.name;
        // Test names may hold only letters, digits and underscores, so "step -1" becomes
        // "step__1". Case names must still differ after this replacement, since two equal test
        // names are refused.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// ---- keys that change nothing -------------------------------------------------

TEST_F(EditModeTest, KeysWithoutAnActionChangeNothing) {
    seed({{160, 100}, {161, 100}, {30, 40}});
    // Alt+224 on the keypad gives the code 0, handled like motion without a move.
    edit({key('0'), key('5'), key(KEY_ESC), key('x'), key(KEY_F2), key(0x00E0),
          key('P'), look()});
    // That this look exists at all shows that ESC did not end the mode: had it done so, the events
    // after it would never have been fetched.
    EXPECT_TRUE(last().cells == entry().cells);
    EXPECT_TRUE(last().picture == entry().picture);
    EXPECT_EQ(last().x, 160);
    EXPECT_EQ(last().y, 100);
    EXPECT_EQ(zoom_side, ZOOM_LEFT);
}

// ---- the pen ----------------------------------------------------------------

TEST_F(EditModeTest, WithThePenDownEveryEventTogglesTheCursorCell) {
    edit({key('D'), look(), key('+'), look(), key('5'), look(), key('d'), look()});
    const int cursor = offset_of(160, 100);
    // D itself toggles once; + and 5 do not move and toggle again.
    EXPECT_EQ(input.looks[1].cells[cursor], 0x8F);
    EXPECT_EQ(input.looks[2].cells[cursor], 0x0F);
    EXPECT_EQ(input.looks[3].cells[cursor], 0x8F);
    EXPECT_EQ(input.looks[4].cells[cursor], 0x0F);
    // The picture has to follow the cell byte after every toggle, mark included.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(input.looks[i].picture[cursor], input.looks[i].cells[cursor]);
}

TEST_F(EditModeTest, NumberKeysToggleOnlyWhereTheCursorLands) {
    edit(keys("D6") + std::vector<Event>{look()});
    Field expected(64000, 0);
    // The pen does not draw a line to its target. From 160 the key 6 goes straight to 165, so 161
    // to 164 stay dead, and the cell left behind keeps its life but loses the mark.
    expected[offset_of(160, 100)] = 0x80;
    expected[offset_of(165, 100)] = 0x8F;
    EXPECT_TRUE(last().cells == expected);
    EXPECT_TRUE(last().picture == expected);
}

TEST_F(EditModeTest, ThePenDrawsAlongKeysAndMotionAndKillsLiveCellsOnItsWay) {
    seed({{162, 100}});
    edit({key('d'), key(KEY_RIGHT), key(KEY_RIGHT), key(KEY_DOWN), motion(2, 0), motion(0, 0), key('u'),
          key(KEY_RIGHT), look()});
    Field expected(64000, 0);
    // Traced through: (160, 100) and (161, 100) come alive, (162, 100) dies, (162, 101) comes
    // alive, and the motion of 2 toggles only its end, (164, 101). The last step to 165 comes
    // after the pen was lifted.
    for (auto [x, y] : {std::pair{160, 100}, {161, 100}, {162, 101}, {164, 101}}) expected[offset_of(x, y)] = 0x80;
    expected[offset_of(165, 101)] = 0x0F;  // the cursor, moved with the pen up
    // (162, 100) was live and the pen killed it; a motion of (0, 0) is never
    // reported, so it is no event and toggles nothing.
    EXPECT_TRUE(last().cells == expected);
    EXPECT_TRUE(last().picture == expected);
}

TEST_F(EditModeTest, SpaceSetsTheOppositeStateAndDropsTheMark) {
    seed({{161, 100}});
    edit({key(KEY_SPACE), look(), key(KEY_SPACE), look(), key(KEY_SPACE), key(KEY_RIGHT), look(), key(KEY_SPACE),
          look()});
    const int here = offset_of(160, 100);
    const int right = offset_of(161, 100);
    // Space writes a plain 0x80 or 0 in place of flipping bit 7, so the mark goes with it: 0x8F
    // would be the result of a toggle. The mark comes back only when the cursor reaches its next
    // cell.
    EXPECT_EQ(input.looks[1].cells[here], 0x80);
    EXPECT_EQ(input.looks[1].picture[here], 0x80);
    EXPECT_EQ(input.looks[2].cells[here], 0x00);
    EXPECT_EQ(input.looks[2].picture[here], 0x00);
    EXPECT_EQ(input.looks[3].cells[here], 0x80);  // left behind unmarked
    EXPECT_EQ(input.looks[3].cells[right], 0x8F);
    EXPECT_EQ(input.looks[4].cells[right], 0x00);
    EXPECT_TRUE(marked(input.looks[4].cells).empty());
}

// ---- the shapes -------------------------------------------------------------

struct ShapeCase {
    const char* name;
    KeyCode code;
    int x, y;                                 // the cursor
    // The order counts, because the test compares it with the order in which offsets were
    // appended. At least four cells are needed, since the test seeds under the second and the
    // fourth.
    std::vector<std::pair<int, int>> cells;   // in the order they are toggled
};

class EditShapeTest : public EditModeTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(EditShapeTest, PlacedOnceItTogglesItsCellsInOrderAndTwiceItIsGone) {
    const ShapeCase& c = GetParam();
    cursor_x = static_cast<int16_t>(c.x);
    cursor_y = static_cast<int16_t>(c.y);
    // Live cells under two of the shape's cells and one beside it.
    const auto [ax, ay] = c.cells[1];
    const auto [bx, by] = c.cells[3];
    // The two live cells under the shape make sure that it toggles and does not just set cells.
    // The third lies five columns to the right, outside the shape, and must not change. The
    // remainder keeps it in the same row, so 319 gives column 4.
    seed({{ax, ay}, {bx, by}, {(c.x + 5) % 320, c.y}});
    const Field before = cells_now();
    edit({key(c.code), look(), key(c.code), look()});

    std::vector<uint16_t> order;
    // Starting from the entry look brings the cursor mark into the expected field, and flipping
    // bit 7 leaves it in place, so a shape's cell under the cursor keeps its mark.
    Field expected = entry().cells;
    for (auto [x, y] : c.cells) {
        order.push_back(static_cast<uint16_t>(offset_of(x, y)));
        expected[offset_of(x, y)] ^= 0x80;
    }
    const Look& once = input.looks[1];
    // seed() adds nothing to the list, so after one placement the list holds the shape's cells and
    // nothing else.
    EXPECT_EQ(once.appended, order) << c.name;
    EXPECT_TRUE(once.cells == expected) << c.name;
    EXPECT_TRUE(once.picture == expected) << c.name;
    // Toggling the same cells twice undoes itself, so the field and the picture must be back as
    // they were on entry, including the two cells the first placement killed.
    EXPECT_TRUE(input.looks[2].cells == entry().cells) << c.name;
    EXPECT_TRUE(input.looks[2].picture == entry().picture) << c.name;
    EXPECT_TRUE(cells_now() == before) << c.name;
}

// Shape cells wrap by offset too. For the block at (319, 199), (320, 199) is offset 64000 and
// becomes 0, (319, 200) becomes (319, 0), and (320, 200) is 64320, which becomes 320, the cell (0,
// 1).
INSTANTIATE_TEST_SUITE_P(
    Edit, EditShapeTest,
    ::testing::Values(
        ShapeCase{"block", 'B', 160, 100, {{160, 100}, {161, 100}, {160, 101}, {161, 101}}},
        ShapeCase{"block_lower_case", 'b', 160, 100, {{160, 100}, {161, 100}, {160, 101}, {161, 101}}},
        ShapeCase{"glider_down_right", 'G', 160, 100, {{160, 100}, {161, 100}, {162, 100}, {162, 99}, {161, 98}}},
        ShapeCase{"glider_up_right", 'g', 160, 100, {{160, 100}, {161, 100}, {162, 100}, {162, 101}, {161, 102}}},
        ShapeCase{"glider_down_left", KEY_ALT_G, 160, 100,
                  {{160, 100}, {159, 100}, {158, 100}, {158, 99}, {159, 98}}},
        ShapeCase{"glider_up_left", KEY_CTRL_G, 160, 100,
                  {{160, 100}, {159, 100}, {158, 100}, {158, 101}, {159, 102}}},
        // Beyond the top and bottom rows a shape goes on round the ring.
        ShapeCase{"glider_over_the_top", 'G', 10, 0, {{10, 0}, {11, 0}, {12, 0}, {12, 199}, {11, 198}}},
        ShapeCase{"glider_over_the_bottom", 'g', 10, 199, {{10, 199}, {11, 199}, {12, 199}, {12, 0}, {11, 1}}},
        // Across the left edge it goes on at the end of the row above.
        ShapeCase{"glider_across_the_left_edge", KEY_CTRL_G, 1, 50, {{1, 50}, {0, 50}, {319, 49}, {319, 50}, {0, 52}}},
        ShapeCase{"block_in_the_last_corner", 'b', 319, 199, {{319, 199}, {0, 0}, {319, 0}, {0, 1}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& test) { return std::string(test.param.name); });

// ---- clear and random fill --------------------------------------------------

TEST_F(EditModeTest, ClearEmptiesTheFieldAndTheMarkButNotTheList) {
    seed({{160, 100}, {3, 3}, {319, 199}});
    rebuild_alive();
    edit({key('c'), look(), key('C'), look()});
    EXPECT_TRUE(input.looks[1].cells == Field(64000, 0));
    EXPECT_TRUE(input.looks[1].picture == Field(64000, 0));
    // The list still names the three cells that were live, though the field is empty. While the
    // edit mode runs, an entry is no proof of a live cell; leaving rebuilds the list.
    EXPECT_EQ(input.looks[1].appended.size(), 3u);
    EXPECT_TRUE(input.looks[2].cells == Field(64000, 0));
}

TEST_F(EditModeTest, FillMakesOneCellInDensityLiveFromTheRandomSequence) {
    density = 3;
    pc_srand(4321);
    edit({key('F'), look(), key('f'), look()});
    // Seeding again with the same number replays the sequence the two fills used. Each cell takes
    // one number, by rising offset.
    pc_srand(4321);
    Field first(64000, 0), second(64000, 0);
    for (int i = 0; i < 64000; ++i) first[i] = pc_rand() % 3 == 0 ? 0x80 : 0;
    // The second fill goes on where the first stopped, so this loop has to follow the other whole.
    // One extra number drawn between the fills would shift every cell.
    for (int i = 0; i < 64000; ++i) second[i] = pc_rand() % 3 == 0 ? 0x80 : 0;
    EXPECT_TRUE(input.looks[1].cells == first);
    EXPECT_TRUE(input.looks[1].picture == first);
    EXPECT_TRUE(input.looks[2].cells == second);
}

class EditWipeTest : public EditModeTest, public ::testing::WithParamInterface<KeyCode> {};

TEST_P(EditWipeTest, WithTheZoomWindowShownTheFrameIsDrawnAgain) {
    edit_zoom_shown = 1;
    // A fixed seed makes the fill with F the same in each run; C draws no pattern to depend on it.
    pc_srand(99);
    edit({key(GetParam()), look()});
    const Look& after = last();
    const int size = 120;  // 40 cells at scale 3
    // The frame lies on pixels 0 and 122 and the zoomed cells fill 2 to 121, so the whole window
    // is 123 pixels wide.
    for (int i = 0; i <= size + 2; ++i) {
        EXPECT_EQ(after.picture[offset_of(i, 0)], ZOOM_FRAME_COLOUR);
        EXPECT_EQ(after.picture[offset_of(0, i)], ZOOM_FRAME_COLOUR);
        EXPECT_EQ(after.picture[offset_of(size + 2, i)], ZOOM_FRAME_COLOUR);
    }
    // Everything below the window shows the cells.
    EXPECT_TRUE(std::equal(after.picture.begin() + offset_of(0, size + 3), after.picture.end(),
                           after.cells.begin() + offset_of(0, size + 3)));
    // The box, centred on the cursor, shows its cells: cell (3, 4) of the box
    // is the picture's (143, 84), drawn at (2 + 9, 2 + 12).
    EXPECT_EQ(after.picture[offset_of(11, 14)], after.cells[offset_of(143, 84)]);
    // One box cell covers 3 by 3 pixels, here 11 to 13 across and 14 to 16 down, so this pixel
    // must show the same cell as the one above.
    EXPECT_EQ(after.picture[offset_of(12, 15)], after.cells[offset_of(143, 84)]);
}

INSTANTIATE_TEST_SUITE_P(Edit, EditWipeTest, ::testing::Values(KeyCode{'C'}, KeyCode{'F'}));

// ---- the eraser -------------------------------------------------------------

std::vector<int> ring(int x, int y) {
    std::vector<int> cells;
    // Each side has 21 cells, and the four corners are collected twice.
    for (int i = 0; i <= 20; ++i) {
        cells.push_back(offset_of(x + i, y));
        cells.push_back(offset_of(x + i, y + 20));
        cells.push_back(offset_of(x, y + i));
        cells.push_back(offset_of(x + 20, y + i));
    }
    // Sorting comes first because unique() drops only equal neighbours. What stays is 84 - 4 = 80
    // offsets in rising order, so the result can be compared directly with offsets gathered by a
    // loop over the picture.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

TEST_F(EditModeTest, TheEraserClearsItsOldRingAndNewSquareAndOutlinesTheNewBox) {
    // With the whole field live, each cell the eraser clears stands out, and so does each one it
    // wrongly spares.
    for (int i = 0; i < 64000; ++i) A_CELLS[i] = CELL_ALIVE;
    cursor_x = 100;
    cursor_y = 100;
    // At column 100 a window on the left would change sides at the first event. Starting on the
    // right keeps that change out of this test.
    zoom_side = ZOOM_RIGHT;
    edit({key('E'), look(), key(KEY_RIGHT), look()});

    // Switching the eraser on only draws its outline. The ring passes over the cursor cell and
    // hides its mark in the picture, while the cells stay as they were.
    Field ringed = entry().picture;
    for (int offset : ring(100, 100)) ringed[offset] = ERASER_COLOUR;
    EXPECT_TRUE(input.looks[1].picture == ringed);
    EXPECT_TRUE(input.looks[1].cells == entry().cells);

    Field cells_after(64000, CELL_ALIVE);
    for (int offset : ring(100, 100)) cells_after[offset] = 0;
    // The square cleared is 20 by 20, but the ring around it spans 21 by 21. The new ring's column
    // 121 and its corner at row 120 are therefore drawn over cells that stay alive, while the rest
    // of row 120 was cleared with the old ring.
    for (int x = 101; x <= 120; ++x)
        for (int y = 100; y <= 119; ++y) cells_after[offset_of(x, y)] = 0;
    Field picture_after = cells_after;
    for (int offset : ring(101, 100)) picture_after[offset] = ERASER_COLOUR;
    EXPECT_TRUE(input.looks[2].cells == cells_after);
    EXPECT_TRUE(input.looks[2].picture == picture_after);
    EXPECT_EQ(ring(101, 100).size(), 80u);
}

TEST_F(EditModeTest, AFarMoveOfTheEraserClearsTheSquareWhereItLands) {
    for (int i = 0; i < 64000; ++i) A_CELLS[i] = CELL_ALIVE;
    cursor_x = 100;
    cursor_y = 100;
    zoom_side = ZOOM_RIGHT;
    edit({key('E'), motion(10, 12), look()});
    // Only the old ring and the square at the landing place are cleared, not the path between
    // them. (105, 105), inside the old box, stays alive because the jump to (110, 112) never
    // touches it.
    Field cells_after(64000, CELL_ALIVE);
    for (int offset : ring(100, 100)) cells_after[offset] = 0;
    for (int x = 110; x <= 129; ++x)
        for (int y = 112; y <= 131; ++y) cells_after[offset_of(x, y)] = 0;
    Field picture_after = cells_after;
    for (int offset : ring(110, 112)) picture_after[offset] = ERASER_COLOUR;
    EXPECT_TRUE(last().cells == cells_after);
    EXPECT_TRUE(last().picture == picture_after);
}

TEST_F(EditModeTest, SwitchedOnNearTheEdgeThePulledInCursorKeepsTheBoxInside) {
    cursor_x = 310;
    cursor_y = 190;
    edit({key('e'), look(), key(KEY_PGDN), look()});
    const Look& on = input.looks[1];
    EXPECT_EQ(on.x, 299);
    EXPECT_EQ(on.y, 179);
    // The mark has to move along with the cursor when the limits pull it in, or a second one would
    // stay at the old place.
    EXPECT_EQ(on.cells[offset_of(310, 190)], 0);
    EXPECT_EQ(marked(on.cells), std::vector<int>{offset_of(299, 179)});
    // The ring from (299, 179) to (319, 199), and nothing else in the picture.
    std::vector<int> outlined;
    for (int i = 0; i < 64000; ++i)
        if (on.picture[i] == ERASER_COLOUR) outlined.push_back(i);
    EXPECT_EQ(outlined, ring(299, 179));
    // The ring hides the cursor mark in the picture, so its 80 pixels are the only ones that are
    // not 0.
    EXPECT_EQ(std::count(on.picture.begin(), on.picture.end(), 0), 64000 - 80);
    // The cursor stays at the limits; the same ring is cleared and drawn again.
    const Look& moved = input.looks[2];
    EXPECT_EQ(moved.x, 299);
    EXPECT_EQ(moved.y, 179);
    EXPECT_TRUE(moved.picture == on.picture);
}

TEST_F(EditModeTest, SwitchingTheEraserOffWipesItsOutline) {
    seed({{170, 105}});
    edit({key('E'), look(), key('U'), look(), key('E'), look(), key('e'), look()});
    EXPECT_EQ(input.looks[1].picture[offset_of(180, 100)], ERASER_COLOUR);
    // U keeps the outline until the next repaint.
    EXPECT_EQ(input.looks[2].picture[offset_of(180, 100)], ERASER_COLOUR);
    // After U, E switches the eraser on again (the pen was not the eraser).
    EXPECT_EQ(input.looks[3].picture[offset_of(180, 100)], ERASER_COLOUR);
    EXPECT_TRUE(input.looks[4].picture == input.looks[4].cells);
    // No key moves the eraser in this test, so the live cell inside its box survives being
    // outlined twice.
    EXPECT_EQ(input.looks[4].cells[offset_of(170, 105)], 0x80);
}

// ---- the zoom window --------------------------------------------------------

struct SideCase {
    const char* name;
    int start_x;
    uint8_t side_before;
    std::vector<Event> events;
    uint8_t side_after;
};

class EditSideTest : public EditModeTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(EditSideTest, TheWindowKeepsAwayFromTheCursor) {
    const SideCase& c = GetParam();
    cursor_x = static_cast<int16_t>(c.start_x);
    zoom_side = c.side_before;
    // The window stays hidden in these cases: the side is tracked all the same, ready for when it
    // is shown.
    edit(c.events);
    EXPECT_EQ(zoom_side, c.side_after) << c.name;
}

// Column 150 or less sends the window right, 171 or more sends it left, and between them it keeps
// its side, so small moves around the middle don't make it jump. In the last case ten steps left
// reach 150 and five moves of 5 reach 175, so it goes right and comes back. Entering alone never
// changes the side.
INSTANTIATE_TEST_SUITE_P(
    Edit, EditSideTest,
    ::testing::Values(SideCase{"to_150_goes_right", 160, ZOOM_LEFT, repeated(KEY_LEFT, 10), ZOOM_RIGHT},
                      SideCase{"to_151_stays_left", 160, ZOOM_LEFT, repeated(KEY_LEFT, 9), ZOOM_LEFT},
                      SideCase{"at_160_stays_left", 160, ZOOM_LEFT, keys("05+-"), ZOOM_LEFT},
                      SideCase{"at_160_stays_right", 160, ZOOM_RIGHT, keys("05+-"), ZOOM_RIGHT},
                      SideCase{"to_170_stays_right", 160, ZOOM_RIGHT, repeated(KEY_RIGHT, 10), ZOOM_RIGHT},
                      SideCase{"to_171_goes_left", 160, ZOOM_RIGHT, repeated(KEY_RIGHT, 11), ZOOM_LEFT},
                      SideCase{"mouse_to_150", 160, ZOOM_LEFT, {motion(-10, 0)}, ZOOM_RIGHT},
                      SideCase{"any_event_at_100", 100, ZOOM_LEFT, keys("0"), ZOOM_RIGHT},
                      SideCase{"entering_alone_at_100", 100, ZOOM_LEFT, {}, ZOOM_LEFT},
                      SideCase{"back_and_forth", 160, ZOOM_LEFT,
                               repeated(KEY_LEFT, 10) + keys("66666"), ZOOM_LEFT}),
    [](const ::testing::TestParamInfo<SideCase>& test) { return std::string(test.param.name); });

TEST_F(EditModeTest, ChangingSidesRepaintsAndFramesTheOtherCorner) {
    edit_zoom_shown = 1;
    // One column short of the switch: E leaves the window on the left, and a single step to 150
    // moves it.
    cursor_x = 151;
    seed({{5, 5}});
    // The eraser's outline drawn at 150 goes with the repaint of the switch.
    edit({key('E'), look(), key(KEY_LEFT), look()});
    EXPECT_EQ(input.looks[1].zoom_side, ZOOM_LEFT);
    EXPECT_EQ(input.looks[1].picture[offset_of(0, 0)], ZOOM_FRAME_COLOUR);
    const Look& after = input.looks[2];
    EXPECT_EQ(after.zoom_side, ZOOM_RIGHT);
    EXPECT_EQ(std::count(after.picture.begin(), after.picture.end(), ERASER_COLOUR), 0);
    // The right-hand window ends on the last column: 317 - 120 = 197, and 197 + 122 = 319.
    const int left = 317 - 120;
    EXPECT_EQ(after.picture[offset_of(left, 0)], ZOOM_FRAME_COLOUR);
    EXPECT_EQ(after.picture[offset_of(319, 122)], ZOOM_FRAME_COLOUR);
    // Where the left window was, the cells show again.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < left; ++x)
            ASSERT_EQ(after.picture[offset_of(x, y)], after.cells[offset_of(x, y)]) << x << ", " << y;
    EXPECT_EQ(after.picture[offset_of(5, 5)], 0x80);
}

TEST_F(EditModeTest, ZoomKeyShowsAndHidesTheWindow) {
    seed({{141, 81}});
    edit({key('Z'), look(), key('z'), look()});
    const Look& shown = input.looks[1];
    EXPECT_EQ(edit_zoom_shown, 0);
    EXPECT_EQ(shown.picture[offset_of(0, 0)], ZOOM_FRAME_COLOUR);
    EXPECT_EQ(shown.picture[offset_of(122, 122)], ZOOM_FRAME_COLOUR);
    // Box cell (1, 1) is (141, 81); the cursor is box cell (20, 20).
    EXPECT_EQ(shown.picture[offset_of(5, 5)], 0x80);
    EXPECT_EQ(shown.picture[offset_of(62, 62)], 0x0F);
    // Hiding must bring back the cells the window covered, so the whole picture is compared.
    EXPECT_TRUE(input.looks[2].picture == input.looks[2].cells);
}

TEST_F(EditModeTest, TheBoxFollowsTheCursorOnlyWhileShown) {
    edit(repeated(KEY_RIGHT, 3));
    // The cursor has gone to 163, but the hidden window's box still starts at (140, 80). In the
    // second run it follows to (143, 82), 20 cells up and left of (163, 102).
    EXPECT_EQ(zoom_source, (100 - 20) * 320 + (160 - 20));  // centred on entry only
    edit({key('z'), key(KEY_DOWN), key(KEY_DOWN)});
    EXPECT_EQ(zoom_source, (102 - 20) * 320 + (163 - 20));
    EXPECT_EQ(edit_zoom_shown, 1);
}

TEST_F(EditModeTest, EnteringWithTheWindowShownDrawsItAroundTheCursor) {
    edit_zoom_shown = 1;
    cursor_x = 10;  // the box reaches past the left edge, onto the row above
    cursor_y = 60;
    // The box starts at column 310 of row 39, so its cell (12, 1) is (2, 41).
    seed({{2, 41}});
    zoom_side = ZOOM_RIGHT;
    edit({});
    const int left = 317 - 120;
    EXPECT_EQ(zoom_source, (60 - 20) * 320 + (10 - 20));
    EXPECT_EQ(entry().picture[offset_of(left, 0)], ZOOM_FRAME_COLOUR);
    EXPECT_EQ(entry().picture[offset_of(319, 122)], ZOOM_FRAME_COLOUR);
    EXPECT_EQ(entry().picture[offset_of(left + 2 + 20 * 3, 2 + 20 * 3)], 0x0F);
    // Across the edge the box simply goes on through memory. Its start is 40 * 320 - 10 = 12790,
    // and cell (12, 1) is 12790 + 320 + 12 = 13122, the offset of (2, 41). It is drawn at pixel
    // (235, 5).
    EXPECT_EQ(entry().picture[offset_of(left + 2 + 12 * 3, 2 + 1 * 3)], 0x80);
}

// After the edit mode the main loop's window opens on the box nearest the
// cursor, inside the picture, also when the edit mode's box reached past an
// edge.
TEST_F(EditModeTest, TheMainLoopsBoxOpensNextToTheLastCursor) {
    struct Case {
        int cursor_x, cursor_y, column, row;
    };
    // The box would start 20 cells before the cursor and is then held between 0 and 280 across and
    // 0 and 160 down, so that its 40 cells fit. Cursor 315 gives 295 and is held at 280; 198 gives
    // 178 and is held at 160; 19 gives -1 and is held at 0.
    const Case cases[] = {{5, 100, 0, 80},   {19, 100, 0, 80},  {20, 100, 0, 80},    {160, 100, 140, 80},
                          {315, 100, 280, 80}, {160, 5, 140, 0}, {5, 5, 0, 0},        {318, 198, 280, 160},
                          {2, 198, 0, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor " << c.cursor_x << ", " << c.cursor_y);
        cursor_x = static_cast<int16_t>(c.cursor_x);
        cursor_y = static_cast<int16_t>(c.cursor_y);
        edit({});
        toggle_zoom();
        EXPECT_EQ(zoom_source, c.row * 320 + c.column);
        // Closes the window again, so that the next case's toggle opens it and places the box
        // anew.
        toggle_zoom();
    }
}

}  // namespace
