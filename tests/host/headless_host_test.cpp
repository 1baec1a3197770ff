// SPDX-License-Identifier: MIT
// The headless host: script lines, key names and the rules that make a
// scripted run replay exactly.
#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "host/start/key_names.h"
#include "host/start/script_player.h"
#include "host/start/script.h"
#include "screens/input.h"
#include "tests/host/parsed_script.h"
#include "tests/support/fake_host.h"

namespace {

// Feeds small scripts and key names to the host code and checks what a program sees through the
// machine's calls. Names become 16-bit keystrokes, script text becomes a list of items, and the
// host hands those items out as the program tests for keys, reads lines, reads mouse motion or
// asks for the time. Most host tests count failed key tests, because their number decides where a
// replay stands. The tests share one global machine, so a host must be installed with
// machine_reset before a call such as key_available or clock_ms. Runs that end the process are
// checked by exit status and message.
struct NameCase {
    const char* name;
    KeyCode keycode;  // what read_key makes of the keystroke
};

class KeyNameTest : public ::testing::TestWithParam<NameCase> {};

// Goes through both conversions, name to keystroke and keystroke to KeyCode, so an error in either
// one shows. The ASSERT stops a refused name before its untouched 0 is converted.
TEST_P(KeyNameTest, GivesTheKeystrokeOfAPcKeyboard) {
    uint16_t keystroke = 0;
    ASSERT_TRUE(keystroke_for_name(GetParam().name, keystroke)) << GetParam().name;
    EXPECT_EQ(keycode_from_keystroke(keystroke), GetParam().keycode) << GetParam().name;
}

// The hexadecimal names skip the key table: 0x2200 has a zero low byte, so the high byte 0x22 has
// to identify Alt+G, while 0x0041 has no scan code and still gives 'A'.
INSTANTIATE_TEST_SUITE_P(
    Names, KeyNameTest,
    ::testing::Values(NameCase{"P", 'P'}, NameCase{"p", 'p'}, NameCase{"\\", '\\'}, NameCase{"Up", KEY_UP},
                      NameCase{"PgDn", KEY_PGDN}, NameCase{"Home", KEY_HOME}, NameCase{"F1", KEY_F1},
                      NameCase{"F2", KEY_F2}, NameCase{"Return", KEY_RETURN}, NameCase{"Esc", KEY_ESC},
                      NameCase{"Space", KEY_SPACE}, NameCase{"Alt+G", KEY_ALT_G}, NameCase{"Ctrl+G", KEY_CTRL_G},
                      NameCase{"Ctrl+a", 1}, NameCase{"0x2200", KEY_ALT_G}, NameCase{"0x0041", 'A'},
                      NameCase{"0x00E1", 0xE1}));

TEST(KeyNames, UnknownNamesAreRefused) {
    uint16_t keystroke = 0;
    // The cases are an empty name, a known name with a letter too many, a modifier without a key,
    // Ctrl with a digit, a prefix without digits, a value over 16 bits and digits that are not
    // hexadecimal.
    for (const char* name : {"", "Upp", "Alt+", "Ctrl+1", "0x", "0x12345", "0xZZ"})
        EXPECT_FALSE(keystroke_for_name(name, keystroke)) << name;
}

TEST(KeyNames, EveryNamedKeystrokeGivesItsNameBack) {
    for (const char* name : {"p", "P", "\\", "Up", "PgDn", "F12", "Return", "Esc", "Space", "Alt+G", "Ctrl+G"}) {
        uint16_t keystroke = 0;
        ASSERT_TRUE(keystroke_for_name(name, keystroke));
        std::string back;
        ASSERT_TRUE(name_for_keystroke(keystroke, back)) << name;
        uint16_t again = 0;
        ASSERT_TRUE(keystroke_for_name(back, again));
        // Keystrokes are compared, not spellings: a key may come back under another name as long
        // as that name leads to the same 16 bits.
        EXPECT_EQ(again, keystroke) << name << " came back as " << back;
    }
    // '#' would start a comment; the keypad's 5 and the keypad's cursor keys
    // have no names of their own.
    std::string name;
    // 0x4C35 and 0x0035 both carry '5' in the low byte. Naming them by that byte alone would lose
    // the high byte, and the name would no longer give the same keystroke.
    for (int keystroke : {0x0423, 0x4C35, 0x4800, 0x0035})
        EXPECT_FALSE(name_for_keystroke(static_cast<uint16_t>(keystroke), name)) << keystroke << " named " << name;
}

// The scan code is the high byte and the character the low byte: 'P' is 0x19 and 0x50, 'a' is 0x1E
// and 0x61.
TEST(KeyNames, LettersCarryTheirScanCodes) {
    EXPECT_EQ(keystroke_for_character('P'), 0x1950);
    EXPECT_EQ(keystroke_for_character('a'), 0x1E61);
    EXPECT_EQ(keystroke_for_character(' '), 0x3920);
    uint16_t alt_g = 0, ctrl_g = 0;
    keystroke_for_name("Alt+G", alt_g);
    keystroke_for_name("Ctrl+G", ctrl_g);
    // Both keystrokes share G's scan code 0x22. Alt leaves the character byte 0, while Ctrl gives
    // 7, G being the seventh letter.
    EXPECT_EQ(alt_g, 0x2200);
    EXPECT_EQ(ctrl_g, 0x2207);
}

TEST(Script, ReadsEveryKindOfItem) {
    const auto items = parsed(
        "# a comment\n"
        "key Esc   # trailing comment\n"
        "keys ab #\n"
        "line NEW NAME #1\n"
        "line\n"
        "eof\n"
        "mouse 3 -3\n"
        "wait 10\n"
        "ticks 1004\n"
        "dump png out.png\n"
        "\n");
    // The keys line alone makes four items, for a, b, the space and '#', so eight item lines other
    // than it bring the total to 12. Comments and blank lines make none.
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[11].kind, ItemKind::Dump);
    EXPECT_EQ(items[11].text, "out.png");
    EXPECT_EQ(items[0].kind, ItemKind::Key);
    EXPECT_EQ(items[0].keystroke, 0x011B);
    EXPECT_EQ(items[0].line_number, 2);
    EXPECT_EQ(items[1].keystroke, 0x1E61);
    EXPECT_EQ(items[2].keystroke, 0x3062);
    EXPECT_EQ(items[3].keystroke, 0x3920);
    // In keys and line items '#' is data and starts no comment, unlike after "key Esc".
    EXPECT_EQ(items[4].keystroke & 0xFF, '#');
    EXPECT_EQ(items[5].kind, ItemKind::Line);
    EXPECT_EQ(items[5].text, "NEW NAME #1");
    EXPECT_EQ(items[6].kind, ItemKind::Line);
    EXPECT_EQ(items[6].text, "");
    EXPECT_EQ(items[7].kind, ItemKind::Eof);
    EXPECT_EQ(items[8].kind, ItemKind::Mouse);
    EXPECT_EQ(items[8].a, 3);
    EXPECT_EQ(items[8].b, -3);
    EXPECT_EQ(items[9].kind, ItemKind::Wait);
    EXPECT_EQ(items[9].a, 10);
    EXPECT_EQ(items[10].kind, ItemKind::Ticks);
    EXPECT_EQ(items[10].a, 1004);
}

TEST(Script, ReadsTheItemsOfARecording) {
    const auto items = parsed(
        "arguments /R  1   # the words\n"
        "no-mouse\n"
        "speed max\n"
        "time -5\n"
        "clock 4294967295\n"
        "polls 0\n"
        "at 1234\n"
        "keystroke 0x48E0\n"
        "line   \n"
        "line \x1A\n");
    ASSERT_EQ(items.size(), 10u);
    const ScriptSettings settings = script_settings(items);
    EXPECT_TRUE(settings.names_arguments);
    // The words are split at runs of spaces and the trailing comment is dropped, so two spaces
    // make no empty argument.
    EXPECT_EQ(settings.arguments, (std::vector<std::string>{"/R", "1"}));
    EXPECT_TRUE(settings.no_mouse);
    EXPECT_EQ(items[2].kind, ItemKind::Speed);
    // "speed max" is stored as 0, a value that cannot be written as a number: "speed 0" is refused
    // below.
    EXPECT_EQ(items[2].a, 0);
    EXPECT_TRUE(is_pace_item(items[2]));
    EXPECT_EQ(items[3].kind, ItemKind::Time);
    EXPECT_EQ(items[3].a, -5);
    EXPECT_EQ(items[4].kind, ItemKind::Clock);
    // This is the largest unsigned 32-bit value, so the field has to be wider than a signed 32-bit
    // integer. One more is an error.
    EXPECT_EQ(items[4].a, 4294967295);
    EXPECT_EQ(items[5].kind, ItemKind::Polls);
    EXPECT_EQ(items[6].kind, ItemKind::At);
    EXPECT_TRUE(is_pace_item(items[6]));
    // A keystroke is exactly what the BIOS gives, where a KeyCode would be
    // taken for the character 0xE0.
    EXPECT_EQ(items[7].kind, ItemKind::Key);
    EXPECT_EQ(items[7].keystroke, 0x48E0);
    // One space separates the word from its text. Of the three spaces here, the other two belong
    // to the line typed.
    EXPECT_EQ(items[8].text, "  ");
    EXPECT_EQ(items[9].text, "\x1A");
    EXPECT_FALSE(script_settings(parsed("key P\n")).names_arguments);
}

TEST(Script, ErrorsNameTheLine) {
    for (const char* source : {"key P\nkey Nope\n", "key P\nwait\n", "key P\nmouse 1\n", "key P\ndump gif x\n",
                               "key P\nfly away\n", "key P\nwait -1\n", "key P\npolls -1\n", "key P\nclock -1\n",
                               "key P\nclock 4294967296\n", "key P\nspeed 0\n", "key P\nkeystroke 0x10000\n",
                               "key P\nat\n", "key P\ntime 1 2\n", "key P\nno-mouse now\n",
                               // The settings of the run come before everything else.
                               "key P\narguments /R\n", "line X\nno-mouse\n"}) {
        std::vector<ScriptItem> items;
        std::string error;
        EXPECT_FALSE(parse_script(source, items, error)) << source;
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the line number.
        EXPECT_EQ(error.rfind("script line 2:", 0), 0u) << error;
    }
}

// The fixture owns the host, while machine_reset gets a bare pointer to it. Calling start again
// replaces the host and resets the machine, so one test can play several scripts in turn.
class HeadlessHostTest : public ::testing::Test {
protected:
    std::unique_ptr<HeadlessHost> host;
    void start(const std::string& script) {
        host = std::make_unique<HeadlessHost>(HeadlessOptions{}, parsed(script));
        machine_reset(host.get(), DEFAULT_DOS_MEMORY, true);
    }
    // Key tests that find nothing before the next key is available.
    int empty_polls_before_key() {
        int polls = 0;
        while (!key_available()) ++polls;
        // Takes the key that ended the loop. Without this the next count would find the same key
        // again and give 0.
        bios_read_key();
        return polls;
    }
};

TEST_F(HeadlessHostTest, ExactlyOneEmptyPollBeforeEveryKey) {
    start("key A\nkey B\nkey C\nkey D\n");
    EXPECT_EQ(empty_polls_before_key(), 1);
    EXPECT_EQ(empty_polls_before_key(), 1);
    // A blocking read takes the next key at once.
    EXPECT_EQ(bios_read_key() & 0xFF, 'C');
    // The blocking read of C leaves nothing owed: D still has its own single empty poll.
    EXPECT_EQ(empty_polls_before_key(), 1);
}

TEST_F(HeadlessHostTest, WaitAddsPollsThatFindNothing) {
    start("wait 5\nkey A\nkey B\nwait 2\nkey C\n");
    // The wait adds to the one poll that comes before a key anyway: 5 + 1 = 6 for A, and later 2 +
    // 1 = 3 for C.
    EXPECT_EQ(empty_polls_before_key(), 6);
    EXPECT_EQ(empty_polls_before_key(), 1);
    EXPECT_EQ(empty_polls_before_key(), 3);
}

TEST_F(HeadlessHostTest, MouseReportsGoToTheNextMotionRead) {
    start("mouse 3 -3\nkey A\n");
    int16_t dx = 0, dy = 0;
    // With the mouse report next in the script, a key test finds nothing and leaves the report for
    // the motion read.
    EXPECT_FALSE(key_available());
    mouse_read_motion(&dx, &dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -3);
    mouse_read_motion(&dx, &dy);  // the key is next: no motion
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(empty_polls_before_key(), 0);  // the failed test above counted
}

TEST_F(HeadlessHostTest, LinesAreEchoedAtTheCursorAndEofEndsInput) {
    start("line GLIDER\neof\n");
    set_video_mode(MODE_TEXT_80x25);
    set_cursor_position(16, 44);
    char buffer[126];
    ASSERT_TRUE(read_console_line(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "GLIDER\n");
    // A cell is two bytes with the character first. The six letters fill columns 44 to 49 of row
    // 16, so G is at byte 2648 and R at 2658.
    EXPECT_EQ(text_memory()[(16 * 80 + 44) * 2], 'G');
    EXPECT_EQ(text_memory()[(16 * 80 + 49) * 2], 'R');
    EXPECT_EQ(machine.cursor_row, 17);
    // The eof item makes the read fail as at the end of a file, and the run goes on instead of
    // exiting.
    EXPECT_FALSE(read_console_line(buffer, sizeof buffer));
}

TEST_F(HeadlessHostTest, TicksAndDumpsRunAtTheNextCall) {
    start("ticks 1004\nkey A\nticks 7\n");
    // This test runs the ticks item and is also A's empty poll, so the tick count is already 1004
    // below and the next test finds A.
    EXPECT_FALSE(key_available());
    EXPECT_EQ(bios_tick_count(), 1004u);
    EXPECT_TRUE(key_available());
    bios_read_key();
    // The statement of EXPECT_EXIT runs in a child process. The trailing ticks item holds no
    // input, so the script ends there although an item was left.
    EXPECT_EXIT(key_available(), ::testing::ExitedWithCode(STATUS_SCRIPT_ENDED), "script ended");
}

TEST_F(HeadlessHostTest, UsedUpScriptEndsTheRunWithStatus3) {
    start("");
    EXPECT_EXIT(key_available(), ::testing::ExitedWithCode(STATUS_SCRIPT_ENDED), "^script ended\n$");
    // The exit above happened in a child, so the script here is still as start left it.
    EXPECT_EXIT(bios_read_key(), ::testing::ExitedWithCode(STATUS_SCRIPT_ENDED), "script ended");
}

TEST_F(HeadlessHostTest, ItemsTheProgramCannotTakeAreErrorsNamingTheLine) {
    start("# first\nline NAME\n");
    EXPECT_EXIT(bios_read_key(), ::testing::ExitedWithCode(STATUS_HOST_ERROR), "script line 2:");
    start("key A\n");
    char buffer[20];
    // The reverse mismatch: a line is wanted where the script has a key.
    EXPECT_EXIT(read_console_line(buffer, sizeof buffer), ::testing::ExitedWithCode(STATUS_HOST_ERROR),
                "script line 1:");
    // A polling loop meeting a line item fails instead of hanging.
    start("\n\nline NAME\n");
    EXPECT_EXIT(
        {
            for (;;) key_available();
        },
        ::testing::ExitedWithCode(STATUS_HOST_ERROR), "script line 3:");
}

struct PollsCase {
    const char* script;
    std::vector<int> empty_polls;  // before each key
};

// Takes only the parameter interface from gtest, since HeadlessHostTest already brings the Test
// base class.
class CountedPolls : public HeadlessHostTest, public ::testing::WithParamInterface<PollsCase> {};

TEST_P(CountedPolls, GiveExactlyTheirNumberOfEmptyTests) {
    start(GetParam().script);
    for (int expected : GetParam().empty_polls) EXPECT_EQ(empty_polls_before_key(), expected);
}

// A polls item replaces the automatic poll instead of adding to it, so "polls 0" lets the very
// first test find the key. Without it, "wait 2" still gives 2 + 1 = 3.
INSTANTIATE_TEST_SUITE_P(
    Scripts, CountedPolls,
    ::testing::Values(PollsCase{"polls 0\nkey A\npolls 0\nkey B\n", {0, 0}},
                      PollsCase{"polls 3\nkey A\npolls 1\nkey B\n", {3, 1}},
                      // Pace items come between without a poll of their own.
                      PollsCase{"polls 2\nat 5\nspeed 10\nkey A\npolls 0\nat 9\nkey B\n", {2, 0}},
                      // Old scripts keep the one poll before every key.
                      PollsCase{"key A\nwait 2\nkey B\n", {1, 3}}));

TEST_F(HeadlessHostTest, PollsEndAtTheirLastTestSoTheNextReadingMeetsTheNextItem) {
    start("polls 1\nmouse 5 6\n");
    // This test uses up "polls 1" completely. If the spent item stayed in front, the motion read
    // would meet it and not the mouse report.
    EXPECT_FALSE(key_available());
    int16_t dx = 0, dy = 0;
    mouse_read_motion(&dx, &dy);
    EXPECT_EQ(dx, 5);
    EXPECT_EQ(dy, 6);
}

TEST_F(HeadlessHostTest, ACountedScriptThatNoLongerFitsStopsAtOnce) {
    // A key test where the recording has a mouse report.
    start("polls 1\nkey A\nmouse 1 1\n");
    EXPECT_EQ(empty_polls_before_key(), 1);
    // In a script without polls items the same key test would just find nothing before a mouse
    // report. With counted polls it is a mismatch and ends the run.
    EXPECT_EXIT(key_available(), ::testing::ExitedWithCode(STATUS_HOST_ERROR),
                "script line 3: the program waits for a key and never takes 'mouse 1 1'");
    // A blocking read where the recording has polls still to come.
    start("polls 2\nkey A\n");
    // One of the two polls is spent and one is left. Without counted polls a blocking read would
    // take the key at once, but here it must fail and name the polls item.
    EXPECT_FALSE(key_available());
    EXPECT_EXIT(bios_read_key(), ::testing::ExitedWithCode(STATUS_HOST_ERROR), "script line 1: .*'polls 2'");
}

TEST_F(HeadlessHostTest, AScriptWithClockItemsKeepsTheTimeItself) {
    start("time 77\nclock 500\nticks 9\nticks 9\nclock 700\npolls 1\nticks 12\nkey A\n");
    EXPECT_EQ(calendar_time(), 77);
    EXPECT_EQ(clock_ms(), 500u);
    // Each reading takes one ticks item even when the value repeats, so the two equal items answer
    // two readings.
    EXPECT_EQ(bios_tick_count(), 9u);
    EXPECT_EQ(bios_tick_count(), 9u);
    EXPECT_EQ(clock_ms(), 700u);
    // No clock item next: the last reading again, and the ticks stand.
    EXPECT_EQ(clock_ms(), 700u);
    EXPECT_EQ(bios_tick_count(), 9u);
    // The key test takes "polls 1" and stops before "ticks 12". In the script without clock items
    // above, a key test ran the ticks item itself.
    EXPECT_FALSE(key_available());
    // Each ticks item belongs to one reading, not to the key test before it.
    EXPECT_EQ(bios_tick_count(), 12u);
    EXPECT_EQ(empty_polls_before_key(), 0);
}

TEST_F(HeadlessHostTest, TimeItemsSetTheCalendar) {
    start("time 5\nkey A\n");
    EXPECT_EQ(calendar_time(), 5);
}

TEST_F(HeadlessHostTest, CtrlZAloneOnALineIsEchoedAndEndsTheInput) {
    start("line \x1A\n");
    set_video_mode(MODE_TEXT_80x25);
    char buffer[20];
    // The line is echoed first, then the read fails as it does for an eof item.
    EXPECT_FALSE(read_console_line(buffer, sizeof buffer));
    EXPECT_EQ(text_memory()[0], 0x1A);
    EXPECT_EQ(machine.cursor_row, 1);
}

TEST(ScriptPlayer, PaceItemsGoToTheirListenerAsTheyPass) {
    ScriptPlayer player(parsed("speed 35\npolls 1\nat 250\nkey A\n"), ScriptClocks{});
    std::vector<int64_t> paces;
    // The listener has to be set before the first feed, or "speed 35" would pass unheard.
    player.on_pace = [&](const ScriptItem& item) { paces.push_back(item.a); };
    FakeHost unused;
    // The player puts keystrokes straight into machine.keyboard, so the machine is reset although
    // no host call matters here.
    machine_reset(&unused, DEFAULT_DOS_MEMORY, true);
    ASSERT_TRUE(player.feed_keyboard(false));
    EXPECT_EQ(paces, (std::vector<int64_t>{35}));
    // The first feed passes the speed item and spends the poll. It returns true with no key
    // queued, so true means the script could answer, not that a key came.
    EXPECT_TRUE(machine.keyboard.empty());
    ASSERT_TRUE(player.feed_keyboard(false));
    EXPECT_EQ(paces, (std::vector<int64_t>{35, 250}));
    EXPECT_EQ(machine.keyboard.front() & 0xFF, 'A');
    // Clearing the queue stands in for a program taking the key, so the next feed has to look for
    // another item and finds none.
    machine.keyboard.clear();
    EXPECT_FALSE(player.feed_keyboard(false));
    EXPECT_EQ(player.shortfall(), Shortfall::UsedUp);
}

TEST(HeadlessClock, AVirtualClockAdvancesByItsStepPerReading) {
    HeadlessOptions options;
    options.clock_step_ms = 10;
    options.ticks = 100;
    options.calendar_time = 86400;
    HeadlessHost host(options, {});
    machine_reset(&host, DEFAULT_DOS_MEMORY, true);
    // The step is added before the value is returned, so the first reading is 10 and not 0.
    EXPECT_EQ(clock_ms(), 10u);
    EXPECT_EQ(clock_ms(), 20u);
    EXPECT_EQ(calendar_time(), 86400);
    for (int i = 0; i < 98; ++i) clock_ms();  // 1000 ms: 18.2 ticks
    // The two readings above and these 98 make 100 steps of 10 ms. The 18.2 ticks are cut to 18
    // and added to the starting 100.
    EXPECT_EQ(bios_tick_count(), 118u);
}

}  // namespace
