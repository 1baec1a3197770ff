// SPDX-License-Identifier: MIT
#include "host/web/browser_keys.h"

#include <cstring>

namespace {

struct CodeName {
    const char* code;
    SDL_Scancode scancode;
};

constexpr CodeName CODES[] = {
    {"Digit1", SDL_SCANCODE_1}, {"Digit2", SDL_SCANCODE_2}, {"Digit3", SDL_SCANCODE_3},
    {"Digit4", SDL_SCANCODE_4}, {"Digit5", SDL_SCANCODE_5}, {"Digit6", SDL_SCANCODE_6},
    {"Digit7", SDL_SCANCODE_7}, {"Digit8", SDL_SCANCODE_8}, {"Digit9", SDL_SCANCODE_9},
    {"Digit0", SDL_SCANCODE_0}, {"Enter", SDL_SCANCODE_RETURN}, {"Escape", SDL_SCANCODE_ESCAPE},
    {"Backspace", SDL_SCANCODE_BACKSPACE}, {"Tab", SDL_SCANCODE_TAB}, {"Space", SDL_SCANCODE_SPACE},
    {"Minus", SDL_SCANCODE_MINUS}, {"Equal", SDL_SCANCODE_EQUALS}, {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET}, {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"Semicolon", SDL_SCANCODE_SEMICOLON}, {"Quote", SDL_SCANCODE_APOSTROPHE}, {"Backquote", SDL_SCANCODE_GRAVE},
    {"Comma", SDL_SCANCODE_COMMA}, {"Period", SDL_SCANCODE_PERIOD}, {"Slash", SDL_SCANCODE_SLASH},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK}, {"F1", SDL_SCANCODE_F1}, {"F2", SDL_SCANCODE_F2},
    {"F3", SDL_SCANCODE_F3}, {"F4", SDL_SCANCODE_F4}, {"F5", SDL_SCANCODE_F5}, {"F6", SDL_SCANCODE_F6},
    {"F7", SDL_SCANCODE_F7}, {"F8", SDL_SCANCODE_F8}, {"F9", SDL_SCANCODE_F9}, {"F10", SDL_SCANCODE_F10},
    {"F11", SDL_SCANCODE_F11}, {"F12", SDL_SCANCODE_F12}, {"PrintScreen", SDL_SCANCODE_PRINTSCREEN},
    {"ScrollLock", SDL_SCANCODE_SCROLLLOCK}, {"Pause", SDL_SCANCODE_PAUSE}, {"Insert", SDL_SCANCODE_INSERT},
    {"Home", SDL_SCANCODE_HOME}, {"PageUp", SDL_SCANCODE_PAGEUP}, {"Delete", SDL_SCANCODE_DELETE},
    {"End", SDL_SCANCODE_END}, {"PageDown", SDL_SCANCODE_PAGEDOWN}, {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"ArrowLeft", SDL_SCANCODE_LEFT}, {"ArrowDown", SDL_SCANCODE_DOWN}, {"ArrowUp", SDL_SCANCODE_UP},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR}, {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY}, {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS}, {"NumpadEnter", SDL_SCANCODE_KP_ENTER}, {"Numpad1", SDL_SCANCODE_KP_1},
    {"Numpad2", SDL_SCANCODE_KP_2}, {"Numpad3", SDL_SCANCODE_KP_3}, {"Numpad4", SDL_SCANCODE_KP_4},
    {"Numpad5", SDL_SCANCODE_KP_5}, {"Numpad6", SDL_SCANCODE_KP_6}, {"Numpad7", SDL_SCANCODE_KP_7},
    {"Numpad8", SDL_SCANCODE_KP_8}, {"Numpad9", SDL_SCANCODE_KP_9}, {"Numpad0", SDL_SCANCODE_KP_0},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD}, {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
    {"ContextMenu", SDL_SCANCODE_APPLICATION}, {"IntlRo", SDL_SCANCODE_INTERNATIONAL1},
    {"IntlYen", SDL_SCANCODE_INTERNATIONAL3}, {"ControlLeft", SDL_SCANCODE_LCTRL},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT}, {"AltLeft", SDL_SCANCODE_LALT}, {"MetaLeft", SDL_SCANCODE_LGUI},
    {"ControlRight", SDL_SCANCODE_RCTRL}, {"ShiftRight", SDL_SCANCODE_RSHIFT}, {"AltRight", SDL_SCANCODE_RALT},
    {"MetaRight", SDL_SCANCODE_RGUI},
};

uint16_t modifier_bit(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL: return KMOD_RCTRL;
    case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return KMOD_RSHIFT;
    case SDL_SCANCODE_LALT: return KMOD_LALT;
    case SDL_SCANCODE_RALT: return KMOD_RALT;
    case SDL_SCANCODE_LGUI: return KMOD_LGUI;
    case SDL_SCANCODE_RGUI: return KMOD_RGUI;
    default: return 0;
    }
}

// One side of a modifier as the event reports it: the side seen pressed,
// else the left one; none when the event says it is up (a release the page
// never saw, the focus having been elsewhere, must not leave it held).
uint16_t side(uint16_t held, bool down, uint16_t left, uint16_t right) {
    if (!down) return 0;
    const uint16_t sides = held & (left | right);
    return sides != 0 ? sides : left;
}

// The key's own character, when `key` is one: a single code point, not a
// name such as "Enter" or "Dead".
bool is_character(const std::string& key) {
    if (key.empty()) return false;
    const auto lead = static_cast<unsigned char>(key[0]);
    const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    return key.size() == length;
}

// Keys the browser keeps for itself, which the program reads none of: Tab
// moves the focus out of the screen, and reload, the address bar, full
// screen, developer tools, history and zoom work as on any page. The
// window's own Ctrl+F5, Ctrl+F6, Ctrl+F11 and Ctrl+F12 stay the host's.
bool is_browser_key(SDL_Scancode scancode, const BrowserKeyEvent& event) {
    const bool ctrl = event.ctrl && !event.alt_graph;
    const bool alt = event.alt && !event.alt_graph;
    switch (scancode) {
    case SDL_SCANCODE_TAB:
        return true;
    case SDL_SCANCODE_F5:
    case SDL_SCANCODE_F6:
    case SDL_SCANCODE_F11:
    case SDL_SCANCODE_F12:
        return !ctrl;
    case SDL_SCANCODE_R:
    case SDL_SCANCODE_L:
    case SDL_SCANCODE_0:
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_EQUALS:
    case SDL_SCANCODE_KP_PLUS:
    case SDL_SCANCODE_KP_MINUS:
    case SDL_SCANCODE_KP_0:
        return ctrl && !alt;
    case SDL_SCANCODE_I:
    case SDL_SCANCODE_J:
        return ctrl && event.shift && !alt;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
        return alt && !ctrl;
    default:
        return false;
    }
}

// The letter a key types in the user's layout (a to z), else the letter at
// its place, else none: Ctrl and Alt combinations follow the layout.
char letter_of(SDL_Scancode scancode, const BrowserKeyEvent& event) {
    const char typed = event.key.size() == 1 ? event.key[0] : 0;
    if (typed >= 'a' && typed <= 'z') return typed;
    if (typed >= 'A' && typed <= 'Z') return static_cast<char>(typed - 'A' + 'a');
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
    return 0;
}

// The combinations with Ctrl or Alt that the program reads are few: Ctrl+G
// and Alt+G (the edit mode's left gliders), Alt with the keypad's digits
// (a character by its code, in a typed name), and the host's Alt+Enter,
// Ctrl+F5, Ctrl+F6, Ctrl+F11 and Ctrl+F12. Every other one is left to the
// browser (bookmark, print, save, new tab, menus, tab switching...), as are
// the function keys the program gives no meaning (F3, F4, F7 to F10).
bool is_unused_by_program(SDL_Scancode scancode, const BrowserKeyEvent& event) {
    if (modifier_bit(scancode) != 0) return false;
    if (scancode >= SDL_SCANCODE_F3 && scancode <= SDL_SCANCODE_F10 && scancode != SDL_SCANCODE_F5 &&
        scancode != SDL_SCANCODE_F6)
        return true;
    const bool ctrl = event.ctrl && !event.alt_graph;
    const bool alt = event.alt && !event.alt_graph;
    if (!ctrl && !alt) return false;
    if (ctrl && alt) return true;
    if (letter_of(scancode, event) == 'g') return false;
    if (ctrl)
        return scancode != SDL_SCANCODE_F5 && scancode != SDL_SCANCODE_F6 && scancode != SDL_SCANCODE_F11 &&
               scancode != SDL_SCANCODE_F12;
    const bool keypad_digit = (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0);
    return !keypad_digit && scancode != SDL_SCANCODE_RETURN && scancode != SDL_SCANCODE_KP_ENTER;
}

}  // namespace

SDL_Scancode scancode_for_code(const std::string& code) {
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (code[3] - 'A'));
    for (const CodeName& entry : CODES)
        if (code == entry.code) return entry.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

uint16_t BrowserKeyboard::modifiers(const BrowserKeyEvent& event) const {
    uint16_t bits = 0;
    bits |= side(held_, event.shift, KMOD_LSHIFT, KMOD_RSHIFT);
    bits |= side(held_, event.meta, KMOD_LGUI, KMOD_RGUI);
    if (event.alt_graph) {
        // AltGr alone: Linux reports it without Ctrl or Alt, Windows as
        // left Ctrl with right Alt; either way it is the layout's third level.
        bits |= KMOD_MODE;
    } else {
        bits |= side(held_, event.ctrl, KMOD_LCTRL, KMOD_RCTRL);
        bits |= side(held_, event.alt, KMOD_LALT, KMOD_RALT);
    }
    if (event.num_lock) bits |= KMOD_NUM;
    return bits;
}

BrowserKeyResult BrowserKeyboard::key_down(const BrowserKeyEvent& event) {
    BrowserKeyResult result;
    const SDL_Scancode scancode = scancode_for_code(event.code);
    held_ |= modifier_bit(scancode);
    const uint16_t mods = modifiers(event);
    // The browser's own shortcuts on a Mac (Cmd) are not the PC's.
    if (event.meta || is_browser_key(scancode, event) || is_unused_by_program(scancode, event)) return result;
    // Alt alone would open a browser's menu.
    if (scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT) result.prevent_default = true;
    // Letters follow the layout in Alt and Ctrl combinations, as SDL's key codes do.
    SDL_Keycode layout_letter = 0;
    if (event.key.size() == 1 && event.key[0] >= 'a' && event.key[0] <= 'z') layout_letter = event.key[0];
    if (event.key.size() == 1 && event.key[0] >= 'A' && event.key[0] <= 'Z') layout_letter = event.key[0] - 'A' + 'a';
    const KeyPress press = translator_.key_down(scancode, layout_letter, mods);
    switch (press.kind) {
    case KeyPress::Kind::Keystroke:
        result.keystrokes.push_back(press.keystroke);
        result.prevent_default = true;
        break;
    case KeyPress::Kind::AwaitText:
        // The browser brings the character with the key press itself.
        if (is_character(event.key)) result.keystrokes = translator_.text(event.key.c_str());
        result.prevent_default = true;
        break;
    case KeyPress::Kind::Ignore:
        // Keys with a PC meaning but no keystroke of their own (Alt + keypad
        // digits, Shift+F11 and the like) still belong to the program.
        if (scancode != SDL_SCANCODE_UNKNOWN && modifier_bit(scancode) == 0) result.prevent_default = true;
        break;
    default:
        result.action = press.kind;
        result.prevent_default = true;
        break;
    }
    return result;
}

BrowserKeyResult BrowserKeyboard::key_up(const BrowserKeyEvent& event) {
    BrowserKeyResult result;
    const SDL_Scancode scancode = scancode_for_code(event.code);
    const uint16_t mods = modifiers(event);
    held_ &= static_cast<uint16_t>(~modifier_bit(scancode));
    if (const auto keystroke = translator_.key_up(scancode, static_cast<uint16_t>(mods & ~modifier_bit(scancode))))
        result.keystrokes.push_back(*keystroke);
    result.prevent_default = scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
    return result;
}
