// SPDX-License-Identifier: MIT
// SDL key events into BIOS keystrokes, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/render/cp437.h"
#include "host/sdl/key_translation.h"
#include "screens/input.h"

namespace {

using Keystrokes = std::vector<uint16_t>;

// The SDL modifier bits narrowed to uint16_t, the type in which the tables keep them and the
// helpers below pass them on.
constexpr uint16_t NONE = KMOD_NONE;
constexpr uint16_t NUM = KMOD_NUM;
constexpr uint16_t LSHIFT = KMOD_LSHIFT;
constexpr uint16_t LCTRL = KMOD_LCTRL;
constexpr uint16_t RCTRL = KMOD_RCTRL;
constexpr uint16_t LALT = KMOD_LALT;
constexpr uint16_t RALT = KMOD_RALT;
constexpr uint16_t CAPS = KMOD_CAPS;
constexpr uint16_t MODE = KMOD_MODE;

// Both operands promote to int before the OR, so the cast brings the mask back to the 16 bits the
// tables hold.
uint16_t with(uint16_t a, uint16_t b) { return static_cast<uint16_t>(a | b); }

// One key press as SDL reports it, the text SDL sends with it (nullptr:
// none), and the keystrokes a PC keyboard gives for it.
struct KeyCase {
    const char* what;
    // The position on the keyboard, named after the US layout. It differs from key on other
    // layouts: the German z has SDL_SCANCODE_Y with SDLK_z.
    SDL_Scancode scancode;
    SDL_Keycode key;
    uint16_t modifiers;
    // UTF-8. A null pointer stands for no text event at all, and both tests check for it before
    // they use the text.
    const char* text;
    // The scan code is in the high byte and the character in the low byte, so 0x1E61 is scan code
    // 0x1E with 'a' (0x61). An empty list means that the key types nothing.
    Keystrokes keystrokes;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name for the
// parameter instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const KeyCase& key) { return out << key.what; }

// Which field supplies the scan code depends on the modifiers. The German z typed plainly takes
// 0x15 from its position, giving 0x157A, but with Ctrl it takes 0x2C from the letter, giving
// 0x2C1A. Ctrl with left Alt counts as Alt, while Ctrl with right Alt is AltGr and types its text.
// On the keypad Shift reverses NumLock: with both, keypad 4 is the cursor key 0x4B00, and with
// Shift alone it is the digit 0x4B34.
const KeyCase KEY_CASES[] = {
    // Typing keys: character from the text, scan code from the position.
    {"a", SDL_SCANCODE_A, SDLK_a, NONE, "a", {0x1E61}},
    {"Shift+A", SDL_SCANCODE_A, SDLK_a, LSHIFT, "A", {0x1E41}},
    {"p, NumLock on", SDL_SCANCODE_P, SDLK_p, NUM, "p", {0x1970}},
    {"P with CapsLock", SDL_SCANCODE_P, SDLK_p, CAPS, "P", {0x1950}},
    {"z of a German layout, where US has y", SDL_SCANCODE_Y, SDLK_z, NONE, "z", {0x157A}},
    {"5", SDL_SCANCODE_5, SDLK_5, NONE, "5", {0x0635}},
    {"Shift+1", SDL_SCANCODE_1, SDLK_1, LSHIFT, "!", {0x0221}},
    {"e acute of a French layout", SDL_SCANCODE_2, 0xE9, NONE, "\xC3\xA9", {0x0382}},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, NONE, " ", {0x3920}},
    {"ISO key left of Z", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, NONE, "<", {0x563C}},
    {"AltGr+Q of a German layout on X11", SDL_SCANCODE_Q, SDLK_q, MODE, "@", {0x1040}},
    {"AltGr+sharp s of a German layout on Windows", SDL_SCANCODE_MINUS, 0xDF, with(LCTRL, RALT), "\\",
     {0x0C5C}},
    {"AltGr+E, a euro sign code page 437 lacks", SDL_SCANCODE_E, SDLK_e, MODE, "\xE2\x82\xAC", {}},
    {"keypad = of a keyboard with more keys than a PC's", SDL_SCANCODE_KP_EQUALS, SDLK_KP_EQUALS, NUM, "=",
     {0x003D}},

    // Ctrl and Alt combinations, with the text X11 still sends for some.
    {"Ctrl+G", SDL_SCANCODE_G, SDLK_g, LCTRL, nullptr, {0x2207}},
    {"Ctrl+Shift+G", SDL_SCANCODE_G, SDLK_g, with(RCTRL, LSHIFT), nullptr, {0x2207}},
    {"Ctrl+G of a Dvorak layout", SDL_SCANCODE_U, SDLK_g, LCTRL, nullptr, {0x2207}},
    {"Ctrl+Z of a German layout", SDL_SCANCODE_Y, SDLK_z, LCTRL, nullptr, {0x2C1A}},
    {"Alt+G", SDL_SCANCODE_G, SDLK_g, LALT, "g", {0x2200}},
    {"right Alt+G", SDL_SCANCODE_G, SDLK_g, RALT, "g", {0x2200}},
    {"Ctrl+left Alt+G is Alt+G", SDL_SCANCODE_G, SDLK_g, with(LCTRL, LALT), nullptr, {0x2200}},
    {"Alt+Z of a German layout", SDL_SCANCODE_Y, SDLK_z, LALT, "z", {0x2C00}},
    {"Alt+1", SDL_SCANCODE_1, SDLK_1, LALT, "1", {0x7800}},
    {"Alt+0", SDL_SCANCODE_0, SDLK_0, LALT, "0", {0x8100}},
    {"Alt+-", SDL_SCANCODE_MINUS, SDLK_MINUS, LALT, "-", {0x8200}},
    {"Alt+space", SDL_SCANCODE_SPACE, SDLK_SPACE, LALT, " ", {0x3920}},
    {"Ctrl+2", SDL_SCANCODE_2, SDLK_2, LCTRL, "2", {0x0300}},
    {"Ctrl+6", SDL_SCANCODE_6, SDLK_6, LCTRL, "6", {0x071E}},
    {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, LCTRL, nullptr, {0x1A1B}},
    {"Ctrl+1, which has no code", SDL_SCANCODE_1, SDLK_1, LCTRL, "1", {}},

    // Keys with fixed codes.
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, NONE, nullptr, {0x1C0D}},
    {"Shift+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, LSHIFT, nullptr, {0x1C0D}},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, LCTRL, nullptr, {0x1C0A}},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, NUM, nullptr, {0xE00D}},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, NONE, nullptr, {0x011B}},
    {"Alt+Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, LALT, nullptr, {0x0100}},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, NONE, nullptr, {0x0E08}},
    {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, LCTRL, nullptr, {0x0E7F}},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, NONE, nullptr, {0x0F09}},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, LSHIFT, nullptr, {0x0F00}},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, NONE, nullptr, {0x3B00}},
    {"F2", SDL_SCANCODE_F2, SDLK_F2, NONE, nullptr, {0x3C00}},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, NONE, nullptr, {0x3F00}},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, NONE, nullptr, {0x4400}},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, NONE, nullptr, {0x8500}},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, NUM, nullptr, {0x8600}},
    {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, LSHIFT, nullptr, {0x5400}},
    {"Ctrl+F1", SDL_SCANCODE_F1, SDLK_F1, LCTRL, nullptr, {0x5E00}},
    {"Alt+F4", SDL_SCANCODE_F4, SDLK_F4, LALT, nullptr, {0x6B00}},
    {"Ctrl+Alt+F5 is Alt+F5", SDL_SCANCODE_F5, SDLK_F5, with(LCTRL, LALT), nullptr, {0x6C00}},
    {"Shift+F12", SDL_SCANCODE_F12, SDLK_F12, LSHIFT, nullptr, {0x8800}},
    {"Alt+F11", SDL_SCANCODE_F11, SDLK_F11, LALT, nullptr, {0x8B00}},
    {"Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, NONE, nullptr, {}},

    // The grey cursor block, the same with NumLock on or off.
    {"Up", SDL_SCANCODE_UP, SDLK_UP, NUM, nullptr, {0x48E0}},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, NONE, nullptr, {0x50E0}},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, NUM, nullptr, {0x4BE0}},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, NONE, nullptr, {0x4DE0}},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, NUM, nullptr, {0x47E0}},
    {"End", SDL_SCANCODE_END, SDLK_END, NONE, nullptr, {0x4FE0}},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, NUM, nullptr, {0x49E0}},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, NONE, nullptr, {0x51E0}},
    {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, NUM, nullptr, {0x52E0}},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, NONE, nullptr, {0x53E0}},
    {"Shift+Up", SDL_SCANCODE_UP, SDLK_UP, LSHIFT, nullptr, {0x48E0}},
    {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, LCTRL, nullptr, {0x73E0}},
    {"Alt+Up", SDL_SCANCODE_UP, SDLK_UP, LALT, nullptr, {0x9800}},

    // The keypad with NumLock off: cursor keys with character 0.
    {"keypad 7, NumLock off", SDL_SCANCODE_KP_7, SDLK_KP_7, NONE, nullptr, {0x4700}},
    {"keypad 8, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, NONE, nullptr, {0x4800}},
    {"keypad 9, NumLock off", SDL_SCANCODE_KP_9, SDLK_KP_9, NONE, nullptr, {0x4900}},
    {"keypad 4, NumLock off", SDL_SCANCODE_KP_4, SDLK_KP_4, NONE, nullptr, {0x4B00}},
    {"keypad 5, NumLock off", SDL_SCANCODE_KP_5, SDLK_KP_5, NONE, nullptr, {0x4C00}},
    {"keypad 6, NumLock off", SDL_SCANCODE_KP_6, SDLK_KP_6, NONE, nullptr, {0x4D00}},
    {"keypad 1, NumLock off", SDL_SCANCODE_KP_1, SDLK_KP_1, NONE, nullptr, {0x4F00}},
    {"keypad 2, NumLock off", SDL_SCANCODE_KP_2, SDLK_KP_2, NONE, nullptr, {0x5000}},
    {"keypad 3, NumLock off", SDL_SCANCODE_KP_3, SDLK_KP_3, NONE, nullptr, {0x5100}},
    {"keypad 0, NumLock off", SDL_SCANCODE_KP_0, SDLK_KP_0, NONE, nullptr, {0x5200}},
    {"keypad point, NumLock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, NONE, nullptr, {0x5300}},
    // With NumLock on: the digits, from the text SDL sends, with the keypad's scan codes.
    {"keypad 4, NumLock on", SDL_SCANCODE_KP_4, SDLK_KP_4, NUM, "4", {0x4B34}},
    {"keypad 7, NumLock on", SDL_SCANCODE_KP_7, SDLK_KP_7, NUM, "7", {0x4737}},
    {"keypad 5, NumLock on", SDL_SCANCODE_KP_5, SDLK_KP_5, NUM, "5", {0x4C35}},
    {"keypad 0, NumLock on", SDL_SCANCODE_KP_0, SDLK_KP_0, NUM, "0", {0x5230}},
    {"keypad point, NumLock on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, NUM, ".", {0x532E}},
    {"keypad point of a German layout", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, NUM, ",", {0x532C}},
    {"Shift+keypad 4, NumLock on", SDL_SCANCODE_KP_4, SDLK_KP_4, with(NUM, LSHIFT), nullptr, {0x4B00}},
    {"Shift+keypad 4, NumLock off", SDL_SCANCODE_KP_4, SDLK_KP_4, LSHIFT, "4", {0x4B34}},
    {"Ctrl+keypad 4", SDL_SCANCODE_KP_4, SDLK_KP_4, with(NUM, LCTRL), nullptr, {0x7300}},
    {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, NUM, "+", {0x4E2B}},
    {"keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, NONE, "-", {0x4A2D}},
    {"keypad *", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, NUM, "*", {0x372A}},
    {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, NUM, "/", {0xE02F}},
    {"Ctrl+keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, with(NUM, LCTRL), nullptr, {0x9000}},
    {"Alt+keypad point", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, with(NUM, LALT), ".", {}},

    // Modifiers alone.
    {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, LSHIFT, nullptr, {}},
    {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, RALT, nullptr, {}},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, NUM, nullptr, {}},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, CAPS, nullptr, {}},
};

// Both parameterized tests below share this fixture, so a row added to KEY_CASES is checked
// through the free functions and through KeyboardTranslator.
class KeyTableTest : public ::testing::TestWithParam<KeyCase> {};

// The free functions as a host without KeyboardTranslator would use them.
TEST_P(KeyTableTest, KeyPressAndItsTextGiveTheKeystrokes) {
    const KeyCase& key = GetParam();
    // The key press alone decides whether the keystroke is already complete or has to wait for
    // text. The row's text is not passed here.
    const KeyPress press = translate_key_down(key.scancode, key.key, key.modifiers);
    Keystrokes result;
    // The text is used in the AwaitText case alone. For Alt+G the press gives 0x2200 at once and
    // the row's "g" is left out, as a host using the free functions has to do itself.
    switch (press.kind) {
    case KeyPress::Kind::Keystroke:
        result.push_back(press.keystroke);
        break;
    case KeyPress::Kind::AwaitText:
        // The scan code remembered from the press is joined with the characters of the text:
        // Shift+A has scan code 0x1E and text "A" (0x41), which makes 0x1E41. A missing text
        // becomes an empty one and gives no keystrokes.
        result = translate_text(key.text != nullptr ? key.text : "", press.scan);
        break;
    case KeyPress::Kind::Ignore:
        break;
    default:
        // The remaining kinds are commands to the host, such as ToggleFullscreen, and no row of
        // this table may produce one. FAIL also leaves the test, so the comparison below is
        // skipped.
        FAIL() << "a host key";
    }
    EXPECT_EQ(result, key.keystrokes);
}

// The whole event sequence: the text SDL sends with a complete keystroke
// must not make a second one.
TEST_P(KeyTableTest, TranslatorGivesEachKeystrokeOnce) {
    const KeyCase& key = GetParam();
    KeyboardTranslator keyboard;
    Keystrokes result;
    // Keystrokes are collected in the order of the events: first from the press, then from its
    // text. An AwaitText press adds nothing here, since its keystroke comes out of text() below.
    const KeyPress press = keyboard.key_down(key.scancode, key.key, key.modifiers);
    if (press.kind == KeyPress::Kind::Keystroke) result.push_back(press.keystroke);
    // The text goes in whatever kind the press had. In the Alt+G row the translator has to swallow
    // the "g", or the result would hold a second keystroke after 0x2200.
    if (key.text != nullptr)
        for (uint16_t keystroke : keyboard.text(key.text)) result.push_back(keystroke);
    // A release gives a keystroke only when it completes a number typed with Alt on the keypad. No
    // row types such a number, and the right Alt row checks that releasing Alt without digits
    // gives nothing.
    EXPECT_FALSE(keyboard.key_up(key.scancode, key.modifiers).has_value());
    EXPECT_EQ(result, key.keystrokes);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTableTest, ::testing::ValuesIn(KEY_CASES));

// A key press through the translator, as a KeyCode of the program.
KeyCode program_key(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers, const char* text = nullptr) {
    // A new translator for each call, so that no pending scan code, swallowed text or half-typed
    // Alt number carries over from an earlier key.
    KeyboardTranslator keyboard;
    Keystrokes keystrokes;
    const KeyPress press = keyboard.key_down(scancode, key, modifiers);
    if (press.kind == KeyPress::Kind::Keystroke) keystrokes.push_back(press.keystroke);
    if (text != nullptr)
        for (uint16_t keystroke : keyboard.text(text)) keystrokes.push_back(keystroke);
    keyboard.key_up(scancode, modifiers);
    // Exactly one keystroke is required, so a lost key and a doubled one both fail. ADD_FAILURE is
    // used because FAIL cannot return from a function with a result. The 0 returned is also a
    // valid KeyCode, so the recorded failure is what tells the two apart.
    if (keystrokes.size() != 1) {
        ADD_FAILURE() << keystrokes.size() << " keystrokes";
        return 0;
    }
    // Different keystrokes can end in the same KeyCode here: grey Home (0x47E0) and keypad 7
    // without NumLock (0x4700) are both KEY_HOME, and 0x1C0D and 0xE00D are both KEY_RETURN.
    return keycode_from_keystroke(keystrokes[0]);
}

struct ProgramKeyCase {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode key;
    uint16_t modifiers;
    const char* text;
    // The code after both steps, translation to a keystroke and then keycode_from_keystroke, so a
    // row does not show which of the two went wrong.
    KeyCode expected;
};

std::ostream& operator<<(std::ostream& out, const ProgramKeyCase& key) { return out << key.what; }

// The cursor keys come in pairs that must agree. The grey key is pressed with NumLock on, which
// must not matter to it, and the keypad key with NumLock off, since with NumLock on it would type
// a digit.
const ProgramKeyCase PROGRAM_KEYS[] = {
    {"Ctrl+G", SDL_SCANCODE_G, SDLK_g, LCTRL, nullptr, KEY_CTRL_G},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, NUM, nullptr, KEY_RETURN},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, NUM, nullptr, KEY_RETURN},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, NUM, nullptr, KEY_ESC},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, NUM, " ", KEY_SPACE},
    {"Alt+G", SDL_SCANCODE_G, SDLK_g, with(NUM, LALT), "g", KEY_ALT_G},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, NUM, nullptr, KEY_F1},
    {"F2", SDL_SCANCODE_F2, SDLK_F2, NUM, nullptr, KEY_F2},
    {"P", SDL_SCANCODE_P, SDLK_p, with(NUM, LSHIFT), "P", 'P'},
    {"p", SDL_SCANCODE_P, SDLK_p, NUM, "p", 'p'},
    {"grey Home", SDL_SCANCODE_HOME, SDLK_HOME, NUM, nullptr, KEY_HOME},
    {"keypad Home", SDL_SCANCODE_KP_7, SDLK_KP_7, NONE, nullptr, KEY_HOME},
    {"grey Up", SDL_SCANCODE_UP, SDLK_UP, NUM, nullptr, KEY_UP},
    {"keypad Up", SDL_SCANCODE_KP_8, SDLK_KP_8, NONE, nullptr, KEY_UP},
    {"grey PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, NUM, nullptr, KEY_PGUP},
    {"keypad PgUp", SDL_SCANCODE_KP_9, SDLK_KP_9, NONE, nullptr, KEY_PGUP},
    {"grey Left", SDL_SCANCODE_LEFT, SDLK_LEFT, NUM, nullptr, KEY_LEFT},
    {"keypad Left", SDL_SCANCODE_KP_4, SDLK_KP_4, NONE, nullptr, KEY_LEFT},
    {"grey Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, NUM, nullptr, KEY_RIGHT},
    {"keypad Right", SDL_SCANCODE_KP_6, SDLK_KP_6, NONE, nullptr, KEY_RIGHT},
    {"grey End", SDL_SCANCODE_END, SDLK_END, NUM, nullptr, KEY_END},
    {"keypad End", SDL_SCANCODE_KP_1, SDLK_KP_1, NONE, nullptr, KEY_END},
    {"grey Down", SDL_SCANCODE_DOWN, SDLK_DOWN, NUM, nullptr, KEY_DOWN},
    {"keypad Down", SDL_SCANCODE_KP_2, SDLK_KP_2, NONE, nullptr, KEY_DOWN},
    {"grey PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, NUM, nullptr, KEY_PGDN},
    {"keypad PgDn", SDL_SCANCODE_KP_3, SDLK_KP_3, NONE, nullptr, KEY_PGDN},
};

class ProgramKeyTest : public ::testing::TestWithParam<ProgramKeyCase> {};

TEST_P(ProgramKeyTest, GivesTheProgramsKeyCode) {
    const ProgramKeyCase& key = GetParam();
    EXPECT_EQ(program_key(key.scancode, key.key, key.modifiers, key.text), key.expected);
}

INSTANTIATE_TEST_SUITE_P(ProgramKeys, ProgramKeyTest, ::testing::ValuesIn(PROGRAM_KEYS));

TEST(KeypadDigitTest, KeypadDigitsWithNumLockOnAreTheDigitCharacters) {
    // Parallel to digits below: the same index has to name the same key in both arrays.
    const SDL_Scancode pads[] = {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
                                 SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6,
                                 SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9};
    const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // SDL defines the keypad's keycodes as the scan code with a marker bit, so the macro gives the
    // same value as SDLK_KP_1 and its neighbours. With NumLock on, keypad 4 is the keystroke
    // 0x4B34 and must come out as '4', not as KEY_LEFT, although the scan code is the same.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(program_key(pads[i], SDL_SCANCODE_TO_KEYCODE(pads[i]), NUM, digits[i]), digits[i][0])
            << digits[i];
}

struct HostKeyCase {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode key;
    uint16_t modifiers;
    // The command expected from the press. There is no keystroke field, because these keys are
    // meant for the host and type nothing.
    KeyPress::Kind kind;
};

std::ostream& operator<<(std::ostream& out, const HostKeyCase& key) { return out << key.what; }

// These combinations are taken from keys that otherwise type. Enter alone is 0x1C0D but with Alt
// it toggles the full screen, and F11 is taken with Ctrl while Alt+F11 remains the keystroke
// 0x8B00. The rows with NumLock or Shift check that an extra modifier does not hand the key back
// to the program.
const HostKeyCase HOST_KEYS[] = {
    {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, LALT, KeyPress::Kind::ToggleFullscreen},
    {"right Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, with(RALT, NUM), KeyPress::Kind::ToggleFullscreen},
    {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, with(LALT, NUM), KeyPress::Kind::ToggleFullscreen},
    {"Ctrl+F11", SDL_SCANCODE_F11, SDLK_F11, LCTRL, KeyPress::Kind::Slower},
    {"Ctrl+F12", SDL_SCANCODE_F12, SDLK_F12, with(RCTRL, NUM), KeyPress::Kind::Faster},
    {"Ctrl+F5", SDL_SCANCODE_F5, SDLK_F5, LCTRL, KeyPress::Kind::Screenshot},
    {"Ctrl+F9", SDL_SCANCODE_F9, SDLK_F9, LCTRL, KeyPress::Kind::EndRecording},
    {"Ctrl+Shift+F5", SDL_SCANCODE_F5, SDLK_F5, with(LCTRL, LSHIFT), KeyPress::Kind::Screenshot},
};

class HostKeyTest : public ::testing::TestWithParam<HostKeyCase> {};

TEST_P(HostKeyTest, NeverReachesTheProgram) {
    const HostKeyCase& key = GetParam();
    // translate_key_down keeps no state between calls, so the host keys can be checked without a
    // translator or a release event.
    EXPECT_EQ(translate_key_down(key.scancode, key.key, key.modifiers).kind, key.kind);
}

INSTANTIATE_TEST_SUITE_P(HostKeys, HostKeyTest, ::testing::ValuesIn(HOST_KEYS));

TEST(AltKeypadDigitTest, EachKeypadDigitWithAltAndNothingElse) {
    // Listed from 0 so that the index is the digit. SDL's own order has KP_0 after KP_9, so the
    // scan code cannot be counted up from KP_0.
    const SDL_Scancode pads[] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
                                 SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7,
                                 SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9};
    for (uint8_t digit = 0; digit < 10; ++digit) {
        // NumLock must make no difference: the digit counts even where the key alone would be a
        // cursor key.
        for (uint16_t lock : {NONE, NUM}) {
            const SDL_Scancode pad = pads[digit];
            EXPECT_EQ(alt_keypad_digit(pad, with(lock, LALT)), std::optional<uint8_t>(digit));
            EXPECT_EQ(alt_keypad_digit(pad, with(lock, RALT)), std::optional<uint8_t>(digit));
            // Without Alt the same key is an ordinary keypad key and is left to
            // translate_key_down.
            EXPECT_FALSE(alt_keypad_digit(pad, lock).has_value());
            // The digit is the Alt entry's alone: no keystroke of its own.
            EXPECT_EQ(translate_key_down(pad, SDL_SCANCODE_TO_KEYCODE(pad), with(lock, LALT)).kind,
                      KeyPress::Kind::Ignore);
        }
    }
    EXPECT_FALSE(alt_keypad_digit(SDL_SCANCODE_1, LALT).has_value());  // the digit row is Alt+1
    // The point shares the keypad and NumLock with the digits but has no value to add to a number.
    EXPECT_FALSE(alt_keypad_digit(SDL_SCANCODE_KP_PERIOD, with(NUM, LALT)).has_value());
}

// Alt held while keypad digits are typed, as SDL reports it: the digit text
// it may send, the release of Alt last.
Keystrokes type_alt_number(KeyboardTranslator& keyboard, const std::vector<SDL_Scancode>& pads, uint16_t lock,
                           SDL_Scancode alt = SDL_SCANCODE_LALT) {
    const uint16_t alt_mod = alt == SDL_SCANCODE_LALT ? LALT : RALT;
    Keystrokes result;
    // Collects complete keystrokes and passes over the other kinds. Pressing Alt or a digit should
    // add nothing, so anything kept here shows up as an extra entry in the result.
    const auto keep = [&result](const KeyPress& press) {
        if (press.kind == KeyPress::Kind::Keystroke) result.push_back(press.keystroke);
    };
    // The modifiers already include the Alt being pressed, while the release at the end is passed
    // without it.
    keep(keyboard.key_down(alt, SDL_SCANCODE_TO_KEYCODE(alt), with(lock, alt_mod)));
    for (SDL_Scancode pad : pads) {
        keep(keyboard.key_down(pad, SDL_SCANCODE_TO_KEYCODE(pad), with(lock, alt_mod)));
        // KP_1 to KP_9 follow one another, so KP_6 gives '1' + 5, which is '6'. KP_0 comes after
        // KP_9 and needs its own case. The second element ends the string.
        const char digit[] = {static_cast<char>(pad == SDL_SCANCODE_KP_0 ? '0' : '1' + (pad - SDL_SCANCODE_KP_1)),
                              0};
        // The digit's text is sent only with NumLock on. The translator has to swallow it, or
        // Alt+65 would give "6" and "5" besides the composed character.
        if ((lock & NUM) != 0)
            for (uint16_t keystroke : keyboard.text(digit)) result.push_back(keystroke);
        // Releasing a digit must not finish the number, as more digits may follow while Alt is
        // held.
        EXPECT_FALSE(keyboard.key_up(pad, with(lock, alt_mod)).has_value());
    }
    // The whole number comes out here, as one keystroke or none.
    if (const auto composed = keyboard.key_up(alt, lock)) result.push_back(*composed);
    return result;
}

struct AltNumberCase {
    const char* what;
    std::vector<SDL_Scancode> pads;
    // NONE or NUM. It also decides whether type_alt_number sends the digits' text.
    uint16_t lock;
    Keystrokes keystrokes;
};

std::ostream& operator<<(std::ostream& out, const AltNumberCase& number) { return out << number.what; }

// A composed character has scan code 0, so 65 is 0x0041. Numbers are taken modulo 256: 300 leaves
// 44, which is 0x2C. Leading zeros change nothing. 256 leaves 0 and gives no keystroke at all, the
// same as Alt released without a digit.
const AltNumberCase ALT_NUMBERS[] = {
    {"65", {SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5}, NUM, {0x0041}},
    {"65, NumLock off", {SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5}, NONE, {0x0041}},
    {"224", {SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_4}, NUM, {0x00E0}},
    {"130", {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0}, NONE, {0x0082}},
    {"300, mod 256", {SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0}, NUM, {0x002C}},
    {"0065", {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5}, NUM, {0x0041}},
    {"256, which is 0", {SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6}, NUM, {}},
    {"no digit", {}, NUM, {}},
};

class AltNumberTest : public ::testing::TestWithParam<AltNumberCase> {};

TEST_P(AltNumberTest, ReleasingAltGivesTheCharacter) {
    KeyboardTranslator keyboard;
    EXPECT_EQ(type_alt_number(keyboard, GetParam().pads, GetParam().lock), GetParam().keystrokes);
}

TEST_P(AltNumberTest, RightAltComposesToo) {
    KeyboardTranslator keyboard;
    // The same numbers with the other Alt key, which on some layouts is AltGr and would otherwise
    // wait for text.
    EXPECT_EQ(type_alt_number(keyboard, GetParam().pads, GetParam().lock, SDL_SCANCODE_RALT), GetParam().keystrokes);
}

INSTANTIATE_TEST_SUITE_P(AltNumbers, AltNumberTest, ::testing::ValuesIn(ALT_NUMBERS));

TEST(AltNumberSequenceTest, Alt224IsTheProgramsKeyCodeZero) {
    KeyboardTranslator keyboard;
    const Keystrokes keystrokes =
        type_alt_number(keyboard, {SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_4}, NUM);
    // Stops the test before keystrokes[0] is read from an empty list.
    ASSERT_EQ(keystrokes.size(), 1u);
    // The keystroke is 0x00E0. The low byte 0xE0 also marks the grey keys, where 0x48E0 becomes
    // KEY_UP, but here the scan code is 0 and so is the KeyCode.
    EXPECT_EQ(keycode_from_keystroke(keystrokes[0]), 0);
}

TEST(AltNumberSequenceTest, AnotherKeyWithAltDropsTheNumber) {
    KeyboardTranslator keyboard;
    keyboard.key_down(SDL_SCANCODE_LALT, SDLK_LALT, with(NUM, LALT));
    // This 6 is pending when G arrives. If it survived, the 5 typed later would make 65 and the
    // release would give 0x0041.
    keyboard.key_down(SDL_SCANCODE_KP_6, SDLK_KP_6, with(NUM, LALT));
    keyboard.key_up(SDL_SCANCODE_KP_6, with(NUM, LALT));
    // Alt+G is a complete keystroke in its own right and discards the digits typed so far,
    // although Alt stays down throughout.
    const KeyPress press = keyboard.key_down(SDL_SCANCODE_G, SDLK_g, with(NUM, LALT));
    EXPECT_EQ(press.keystroke, 0x2200);
    keyboard.key_up(SDL_SCANCODE_G, with(NUM, LALT));
    keyboard.key_down(SDL_SCANCODE_KP_5, SDLK_KP_5, with(NUM, LALT));
    keyboard.key_up(SDL_SCANCODE_KP_5, with(NUM, LALT));
    // Only the 5 typed after Alt+G counts.
    EXPECT_EQ(keyboard.key_up(SDL_SCANCODE_LALT, NUM), std::optional<uint16_t>(0x0005));
}

TEST(AltNumberSequenceTest, TheNumberEndsWhenTheLastAltGoesUp) {
    KeyboardTranslator keyboard;
    keyboard.key_down(SDL_SCANCODE_LALT, SDLK_LALT, LALT);
    keyboard.key_down(SDL_SCANCODE_RALT, SDLK_RALT, with(LALT, RALT));
    keyboard.key_down(SDL_SCANCODE_KP_6, SDLK_KP_6, with(LALT, RALT));
    keyboard.key_up(SDL_SCANCODE_KP_6, with(LALT, RALT));
    // Left Alt is still held, so the number stays open and keeps its 6.
    EXPECT_FALSE(keyboard.key_up(SDL_SCANCODE_RALT, LALT).has_value());
    // Continues the number begun with both Alt keys down: 6 and then 5 make 65, which is 0x0041.
    keyboard.key_down(SDL_SCANCODE_KP_5, SDLK_KP_5, LALT);
    keyboard.key_up(SDL_SCANCODE_KP_5, LALT);
    // Whether or not SDL's release event still counts the released Alt.
    EXPECT_EQ(keyboard.key_up(SDL_SCANCODE_LALT, LALT), std::optional<uint16_t>(0x0041));
    // Finishing the number cleared it, so a second release has nothing left to give.
    EXPECT_FALSE(keyboard.key_up(SDL_SCANCODE_LALT, NONE).has_value());
}

TEST(AltNumberSequenceTest, CharacterAWindowComposedItselfIsNotTypedTwice) {
    KeyboardTranslator keyboard;
    EXPECT_EQ(type_alt_number(keyboard, {SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5}, NUM), Keystrokes{0x0041});
    // A window system may compose the Alt number itself and send the character as text. The
    // translator has already given 0x0041 for it, so this "A" has to be dropped.
    EXPECT_TRUE(keyboard.text("A").empty());
    // The next key press types as usual.
    keyboard.key_down(SDL_SCANCODE_B, SDLK_b, NUM);
    // The new press ends the dropping of text. B has scan code 0x30 and 'b' is 0x62.
    EXPECT_EQ(keyboard.text("b"), Keystrokes{0x3062});
}

TEST(AltKeypadEntryTest, ComposesInAByte) {
    // The number is tested here without the translator around it, which otherwise decides when to
    // add a digit, finish or cancel.
    AltKeypadEntry entry;
    EXPECT_FALSE(entry.composing());
    EXPECT_FALSE(entry.finish().has_value());
    // The values are written as uint8_t{9} because a plain 9 would make a list of int, which the
    // loop variable would then have to narrow.
    for (uint8_t digit : {uint8_t{9}, uint8_t{9}, uint8_t{9}}) entry.add_digit(digit);
    EXPECT_TRUE(entry.composing());
    // 999 is three times 256 plus 231, so the result is 231. finish also empties the entry, as the
    // next line checks.
    EXPECT_EQ(entry.finish(), std::optional<uint16_t>(999 % 256));
    EXPECT_FALSE(entry.composing());
    entry.add_digit(7);
    // After cancel, finish gives no value, not the 7 and not a character 0.
    entry.cancel();
    EXPECT_FALSE(entry.finish().has_value());
}

// Text that no key press waits for: an input method's, a dead key's.
TEST(TranslatorTextTest, TextWithoutAKeyPressHasScanCodeZero) {
    KeyboardTranslator keyboard;
    // These bytes are u with diaeresis, 0x81 in code page 437. With no key press behind it the
    // high byte stays 0.
    EXPECT_EQ(keyboard.text("\xC3\xBC"), Keystrokes{0x0081});
    // A modifier pressed meanwhile does not take the text away.
    keyboard.key_down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, LSHIFT);
    // A modifier types nothing itself, so its press must neither swallow the next text nor lend it
    // a scan code.
    EXPECT_EQ(keyboard.text("\xC3\xB6"), Keystrokes{0x0094});
    keyboard.key_up(SDL_SCANCODE_LSHIFT, NONE);
    // Nor does a complete keystroke once its key is up.
    keyboard.key_down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, NONE);
    // While Esc is down, text is taken as its own and dropped. The release ends that, so the text
    // below is kept.
    keyboard.key_up(SDL_SCANCODE_ESCAPE, NONE);
    EXPECT_EQ(keyboard.text("\xC3\xA4"), Keystrokes{0x0084});
}

TEST(TranslatorTextTest, DeadKeyThenLetterPairsTheLetter) {
    KeyboardTranslator keyboard;
    // The circumflex dead key of a French layout: a key press with no text.
    EXPECT_EQ(keyboard.key_down(SDL_SCANCODE_LEFTBRACKET, SDLK_CARET, NONE).kind, KeyPress::Kind::AwaitText);
    // The dead key goes up without having received any text, and its scan code must not be kept
    // for the letter.
    keyboard.key_up(SDL_SCANCODE_LEFTBRACKET, NONE);
    keyboard.key_down(SDL_SCANCODE_E, SDLK_e, NONE);
    // The accented e is 0x88 in code page 437 and takes 0x12 from the E key, not the scan code of
    // the bracket position where the dead key sits.
    EXPECT_EQ(keyboard.text("\xC3\xAA"), Keystrokes{0x1288});
    keyboard.key_up(SDL_SCANCODE_E, NONE);
    // Once E is up its scan code is no longer used, so this text has 0 in the high byte.
    EXPECT_EQ(keyboard.text("x"), Keystrokes{0x0078});
}

TEST(TranslatorTextTest, RepeatedKeyTypesEachTime) {
    KeyboardTranslator keyboard;
    Keystrokes result;
    // SDL reports a held key as further presses with no release between them. Each press has to
    // pair with its own text, giving scan code 0x31 with 'n' (0x6E) every time.
    for (int i = 0; i < 3; ++i) {
        keyboard.key_down(SDL_SCANCODE_N, SDLK_n, NUM);
        for (uint16_t keystroke : keyboard.text("n")) result.push_back(keystroke);
    }
    keyboard.key_up(SDL_SCANCODE_N, NUM);
    EXPECT_EQ(result, (Keystrokes{0x316E, 0x316E, 0x316E}));
}

struct TextCase {
    const char* what;
    const char* utf8;
    // Goes unchanged into the high byte of each keystroke the text gives. 0 means that no key
    // belongs to the text.
    uint8_t scan;
    Keystrokes keystrokes;
};

std::ostream& operator<<(std::ostream& out, const TextCase& text) { return out << text.what; }

// Characters without a place in code page 437 are left out and the rest kept: the euro sign
// vanishes from between 'a' and u with diaeresis, and both neighbours carry scan code 0x05. Broken
// UTF-8 must not take valid text with it, so a lead byte followed by 'x' is dropped and the 'x'
// still typed. The overlong pair would decode to ')', but gives nothing.
const TextCase TEXTS[] = {
    {"e acute", "\xC3\xA9", 0, {0x0082}},
    {"sharp s", "\xC3\x9F", 0, {0x00E1}},
    {"euro sign, which code page 437 lacks", "\xE2\x82\xAC", 0, {}},
    {"alpha", "\xCE\xB1", 0, {0x00E0}},
    {"one half", "\xC2\xBD", 0, {0x00AB}},
    {"no-break space", "\xC2\xA0", 0, {0x00FF}},
    {"several characters, one scan code", "a\xE2\x82\xAC\xC3\xBC", 0x05, {0x0561, 0x0581}},
    {"an emoji", "\xF0\x9F\x98\x80", 0, {}},
    {"a stray continuation byte", "\xA9x", 0, {0x0078}},
    {"a sequence cut short", "\xC3x", 0, {0x0078}},
    {"an overlong form", "\xC0\xA9", 0, {}},
    {"nothing", "", 0x1E, {}},
};

class TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextTest, CodePoint437Keystrokes) {
    EXPECT_EQ(translate_text(GetParam().utf8, GetParam().scan), GetParam().keystrokes);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextTest, ::testing::ValuesIn(TEXTS));

TEST(TextRoundTripTest, EveryCharacterOfCodePage437ComesBack) {
    // Starts at 1 because code 0 would end the C string passed below. An int is needed for the
    // counter, as a uint8_t never reaches 256.
    for (int code = 1; code < 256; ++code) {
        std::string utf8;
        append_utf8(utf8, cp437_to_unicode(static_cast<uint8_t>(code)));
        // Equality for every code also means that no two of them share a Unicode character, since
        // one of the two would come back as the other.
        EXPECT_EQ(translate_text(utf8.c_str(), 0x39), Keystrokes{static_cast<uint16_t>(0x3900 | code)}) << code;
    }
}

}  // namespace
