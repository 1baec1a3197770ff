// SPDX-License-Identifier: MIT
// The page's keys: browser key events as the keystrokes a PC keyboard gives,
// through the window's translation.
#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <string>

#include "host/web/browser_keys.h"

namespace {

// Builds browser key events by hand, gives them to a fresh BrowserKeyboard and checks what comes
// back: keystrokes for the program, an action for the host, and whether the browser is kept from
// acting on the key. One table pairs events with exact keystrokes, a second only says whose key
// each combination is. The single tests cover host actions and sequences in which an earlier
// event, such as Alt or Ctrl going down, bears on a later one, so there the order of calls on the
// one keyboard matters.
struct KeyCase {
    const char* what;
    BrowserKeyEvent event;
    std::vector<uint16_t> keystrokes;
};

// The case in words, for the test's name and messages.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

// An event with the modifiers named in `held`: s Shift, c Ctrl, a Alt,
// g AltGr, n NumLock.
BrowserKeyEvent event(const char* code, const char* name, const std::string& held = "") {
    // Meta has no letter in `held`; a test that needs it sets the field itself, as the Meta+C case
    // does.
    BrowserKeyEvent made{code, name};
    // Each letter is searched for on its own, so their order is free: "sc" and "cs" both give
    // Shift with Ctrl, and an empty `held` gives no modifier.
    made.shift = held.find('s') != std::string::npos;
    made.ctrl = held.find('c') != std::string::npos;
    made.alt = held.find('a') != std::string::npos;
    made.alt_graph = held.find('g') != std::string::npos;
    made.num_lock = held.find('n') != std::string::npos;
    return made;
}
BrowserKeyEvent key(const char* code, const char* name) { return event(code, name); }
BrowserKeyEvent shifted(const char* code, const char* name) { return event(code, name, "s"); }
BrowserKeyEvent with_ctrl(const char* code, const char* name) { return event(code, name, "c"); }
BrowserKeyEvent with_alt(const char* code, const char* name) { return event(code, name, "a"); }
BrowserKeyEvent num_lock(const char* code, const char* name) { return event(code, name, "n"); }
// Sets alt_graph alone and leaves ctrl and alt false, which keeps AltGr+0 typing "}" distinct from
// Ctrl+Alt+G, built with "ca".
BrowserKeyEvent alt_graph(const char* code, const char* name) { return event(code, name, "g"); }

class BrowserKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKeys, GiveThePcKeystroke) {
    // No modifier key is pressed first, so the flags on the event itself must be enough to give
    // Alt+G or Ctrl+G.
    BrowserKeyboard keyboard;
    const BrowserKeyResult down = keyboard.key_down(GetParam().event);
    EXPECT_EQ(down.keystrokes, GetParam().keystrokes);
    // Holds for every row, so a combination that is left to the browser belongs in the
    // BrowserOwnKeys table instead.
    EXPECT_TRUE(down.prevent_default);
    // The keystroke comes on the press. A release that typed too would double every key.
    EXPECT_TRUE(keyboard.key_up(GetParam().event).keystrokes.empty());
}

// A keystroke is the scan code in the high byte and the character in the low byte: p is 0x19 and
// 0x70. F1 has no character and ends in 00, the grey arrows end in E0. NumLock changes only the
// low byte of keypad 7, 0x4737 against 0x4700. On the Semicolon key \xC3\xA9 gives 0x2782: the
// position's 0x27 with the code page 437 byte 0x82.
INSTANTIATE_TEST_SUITE_P(
    Table, BrowserKeys,
    ::testing::Values(KeyCase{"p", key("KeyP", "p"), {0x1970}}, KeyCase{"P", shifted("KeyP", "P"), {0x1950}},
                      KeyCase{"Up", key("ArrowUp", "ArrowUp"), {0x48E0}},
                      KeyCase{"PgDn", key("PageDown", "PageDown"), {0x51E0}},
                      KeyCase{"F1", key("F1", "F1"), {0x3B00}}, KeyCase{"F2", key("F2", "F2"), {0x3C00}},
                      KeyCase{"Return", key("Enter", "Enter"), {0x1C0D}},
                      KeyCase{"Esc", key("Escape", "Escape"), {0x011B}},
                      KeyCase{"Backspace", key("Backspace", "Backspace"), {0x0E08}},
                      KeyCase{"Space", key("Space", " "), {0x3920}},
                      KeyCase{"plus", shifted("Equal", "+"), {0x0D2B}},
                      KeyCase{"slash", key("Slash", "/"), {0x352F}},
                      KeyCase{"quote", key("Quote", "'"), {0x2827}},
                      KeyCase{"backslash", key("Backslash", "\\"), {0x2B5C}},
                      KeyCase{"Alt+G", with_alt("KeyG", "g"), {0x2200}},
                      KeyCase{"Ctrl+G", with_ctrl("KeyG", "g"), {0x2207}},
                      KeyCase{"keypad 7, NumLock on", num_lock("Numpad7", "7"), {0x4737}},
                      KeyCase{"keypad 7, NumLock off", key("Numpad7", "Home"), {0x4700}},
                      KeyCase{"keypad +", key("NumpadAdd", "+"), {0x4E2B}},
                      // AZERTY: the character is the layout's, the scan code the position's.
                      KeyCase{"a on the Q key", key("KeyQ", "a"), {0x1061}},
                      // Dvorak: Ctrl+G is the layout's G, on the U key.
                      KeyCase{"Ctrl+G on the U key", with_ctrl("KeyU", "g"), {0x2207}},
                      KeyCase{"Alt+G on the U key", with_alt("KeyU", "g"), {0x2200}},
                      KeyCase{"AltGr+2 typing @", alt_graph("Digit2", "@"), {0x0340}},
                      KeyCase{"a character code page 437 has", key("Semicolon", "\xC3\xA9"), {0x2782}}),
    [](const ::testing::TestParamInfo<KeyCase>& param_info) {
        // GoogleTest takes only letters, digits and underscores in a test name and wants each name
        // unique. Other characters become underscores and the row's index is added, so "Alt+G" in
        // row 14 is named Alt_G_14 and two labels differing only in punctuation cannot collide.
        // The cast matters because isalnum is undefined for a negative char.
        std::string name;
        for (const char c : std::string(param_info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name + "_" + std::to_string(param_info.index);
    });

TEST(BrowserKeysHost, SpeedScreenshotAndFullScreenKeysAreTheHosts) {
    BrowserKeyboard keyboard;
    EXPECT_EQ(keyboard.key_down(with_ctrl("F12", "F12")).action, KeyPress::Kind::Faster);
    EXPECT_EQ(keyboard.key_down(with_ctrl("F11", "F11")).action, KeyPress::Kind::Slower);
    EXPECT_EQ(keyboard.key_down(with_ctrl("F5", "F5")).action, KeyPress::Kind::Screenshot);
    const BrowserKeyResult enter = keyboard.key_down(with_alt("Enter", "Enter"));
    EXPECT_EQ(enter.action, KeyPress::Kind::ToggleFullscreen);
    // Enter alone types 0x1C0D; with Alt the press is used up by the host, so the program must not
    // see a Return as well.
    EXPECT_TRUE(enter.keystrokes.empty());
}

TEST(BrowserKeysHost, AltAndKeypadDigitsTypeTheCharacterOnRelease) {
    BrowserKeyboard keyboard;
    keyboard.key_down(with_alt("AltLeft", "Alt"));
    // The digits build a decimal character code while Alt is down: 6, then 5, makes 65, which is
    // 0x41 or 'A', with a zero scan code. The key name is "Unidentified", so the digit has to come
    // from the code, "Numpad6".
    for (const char* digit : {"Numpad6", "Numpad5"}) {
        EXPECT_TRUE(keyboard.key_down(with_alt(digit, "Unidentified")).keystrokes.empty());
        keyboard.key_up(with_alt(digit, "Unidentified"));
    }
    // The release reports Alt up already.
    EXPECT_EQ(keyboard.key_up(key("AltLeft", "Alt")).keystrokes, std::vector<uint16_t>{0x0041});
}

TEST(BrowserKeysHost, BrowserAndModifierKeysStayTheBrowsers) {
    BrowserKeyboard keyboard;
    BrowserKeyEvent copy{"KeyC", "c"};
    // With Meta down the c must not reach the program, and the default stays allowed so that the
    // browser can still act on it.
    copy.meta = true;
    const BrowserKeyResult command = keyboard.key_down(copy);
    EXPECT_TRUE(command.keystrokes.empty());
    EXPECT_FALSE(command.prevent_default);
    EXPECT_FALSE(keyboard.key_down(shifted("ShiftLeft", "Shift")).prevent_default);
    EXPECT_TRUE(keyboard.key_down(key("Dead", "Dead")).keystrokes.empty());
    // The name decides here: a dead key on the E position must not type an e from its code.
    EXPECT_TRUE(keyboard.key_down(key("KeyE", "Dead")).keystrokes.empty());
}

// The browser's own keys: neither a keystroke for the program nor kept from
// the browser, while their neighbours stay the program's.
struct BrowserOwnCase {
    // Used unchanged as the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    BrowserKeyEvent event;
    // True expects no keystroke, no host action and the default left alone; false expects a
    // keystroke or an action, and the default prevented.
    bool browsers;
};

class BrowserOwnKeys : public ::testing::TestWithParam<BrowserOwnCase> {};

TEST_P(BrowserOwnKeys, StayTheBrowsersOrReachTheProgram) {
    BrowserKeyboard keyboard;
    const BrowserKeyResult down = keyboard.key_down(GetParam().event);
    // Both parts are needed: Ctrl+F5 is not the browser's, yet what it gives is a host action, so
    // keystrokes alone would not settle whose key it is.
    EXPECT_EQ(down.keystrokes.empty() && down.action == KeyPress::Kind::Ignore, GetParam().browsers);
    EXPECT_EQ(down.prevent_default, !GetParam().browsers);
}

// Many rows differ from a neighbour in one detail. F5 is the browser's but Ctrl+F5 is not; Shift
// with Equal reaches the program, and adding Ctrl makes it the browser's zoom. Ctrl on the KeyG
// position goes to the program when the name is "g" and to the browser when it is "i", so the
// layout's letter counts, not the position. Ctrl+G and Alt+G are the program's, Ctrl+Alt+G is not.
INSTANTIATE_TEST_SUITE_P(
    Table, BrowserOwnKeys,
    ::testing::Values(BrowserOwnCase{"Tab", key("Tab", "Tab"), true},
                      BrowserOwnCase{"Shift_Tab", shifted("Tab", "Tab"), true},
                      BrowserOwnCase{"F5_reload", key("F5", "F5"), true},
                      BrowserOwnCase{"Ctrl_R_reload", with_ctrl("KeyR", "r"), true},
                      BrowserOwnCase{"Ctrl_L_address_bar", with_ctrl("KeyL", "l"), true},
                      BrowserOwnCase{"F6_address_bar", key("F6", "F6"), true},
                      BrowserOwnCase{"F11_full_screen", key("F11", "F11"), true},
                      BrowserOwnCase{"F12_developer_tools", key("F12", "F12"), true},
                      BrowserOwnCase{"Ctrl_Shift_I_developer_tools", event("KeyI", "I", "sc"), true},
                      BrowserOwnCase{"Alt_Left_back", with_alt("ArrowLeft", "ArrowLeft"), true},
                      BrowserOwnCase{"Alt_Right_forward", with_alt("ArrowRight", "ArrowRight"), true},
                      BrowserOwnCase{"Ctrl_plus_zoom", event("Equal", "+", "sc"), true},
                      BrowserOwnCase{"Ctrl_minus_zoom", with_ctrl("Minus", "-"), true},
                      BrowserOwnCase{"Ctrl_0_zoom", with_ctrl("Digit0", "0"), true},
                      BrowserOwnCase{"Ctrl_keypad_plus_zoom", with_ctrl("NumpadAdd", "+"), true},
                      BrowserOwnCase{"r_is_restore", key("KeyR", "r"), false},
                      BrowserOwnCase{"plus_grows_the_zoom", shifted("Equal", "+"), false},
                      BrowserOwnCase{"Left_moves", key("ArrowLeft", "ArrowLeft"), false},
                      // Combinations the program reads none of, though a PC has keystrokes for them.
                      BrowserOwnCase{"Ctrl_Left_word_left", with_ctrl("ArrowLeft", "ArrowLeft"), true},
                      BrowserOwnCase{"Ctrl_D_bookmark", with_ctrl("KeyD", "d"), true},
                      BrowserOwnCase{"Ctrl_T_new_tab", with_ctrl("KeyT", "t"), true},
                      BrowserOwnCase{"Ctrl_PageDown_next_tab", with_ctrl("PageDown", "PageDown"), true},
                      BrowserOwnCase{"Ctrl_G_on_the_G_key_of_another_layout", with_ctrl("KeyG", "i"), true},
                      BrowserOwnCase{"Alt_D_address_bar", with_alt("KeyD", "d"), true},
                      BrowserOwnCase{"Alt_Home_home_page", with_alt("Home", "Home"), true},
                      BrowserOwnCase{"Alt_F4_close", with_alt("F4", "F4"), true},
                      BrowserOwnCase{"Ctrl_Alt_G", event("KeyG", "g", "ca"), true},
                      BrowserOwnCase{"F3_find_next", key("F3", "F3"), true},
                      BrowserOwnCase{"F10_menu", key("F10", "F10"), true},
                      BrowserOwnCase{"Ctrl_G_glider", with_ctrl("KeyG", "g"), false},
                      BrowserOwnCase{"Ctrl_Shift_G_glider", event("KeyG", "G", "cs"), false},
                      BrowserOwnCase{"Alt_Enter_full_screen", with_alt("Enter", "Enter"), false},
                      BrowserOwnCase{"F1_help", key("F1", "F1"), false},
                      BrowserOwnCase{"Ctrl_F5_screenshot", with_ctrl("F5", "F5"), false},
                      BrowserOwnCase{"Ctrl_F6_capture", with_ctrl("F6", "F6"), false},
                      BrowserOwnCase{"Ctrl_F11_slower", with_ctrl("F11", "F11"), false},
                      BrowserOwnCase{"AltGr_0_types", alt_graph("Digit0", "}"), false},
                      BrowserOwnCase{"Alt_G_glider", with_alt("KeyG", "g"), false}),
    [](const ::testing::TestParamInfo<BrowserOwnCase>& param_info) { return std::string(param_info.param.what); });

TEST(BrowserKeysHost, AModifierReleasedElsewhereIsNotHeld) {
    BrowserKeyboard keyboard;
    // No key_up follows, so the keyboard has seen Ctrl go down and never up. The next event's own
    // flags must win, giving a plain a: 0x1E with 0x61.
    keyboard.key_down(with_ctrl("ControlLeft", "Control"));
    // The release happened while the page had no focus: the next key says Ctrl is up.
    EXPECT_EQ(keyboard.key_down(key("KeyA", "a")).keystrokes, std::vector<uint16_t>{0x1E61});
}

TEST(BrowserKeysHost, RightCtrlWithGIsCtrlG) {
    BrowserKeyboard keyboard;
    // Pressing the right-hand Ctrl first must leave the result the same as in the table, where the
    // event's flag stands alone: 0x2207.
    keyboard.key_down(with_ctrl("ControlRight", "Control"));
    EXPECT_EQ(keyboard.key_down(with_ctrl("KeyG", "g")).keystrokes, std::vector<uint16_t>{0x2207});
}

}  // namespace
