// SPDX-License-Identifier: MIT
#include "host/live/key_translation.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/render/cp437.h"

namespace {

bool held(uint16_t modifiers, uint16_t mask) { return (modifiers & mask) != 0; }

constexpr uint16_t keystroke(uint8_t scan, uint8_t character) {
    return static_cast<uint16_t>(scan << 8 | character);
}

KeyPress press_keystroke(uint16_t value) {
    if (value == 0) return {};  // the BIOS has no code for this combination
    return {KeyPress::Kind::Keystroke, value, 0};
}

KeyPress await_text(uint8_t scan) { return {KeyPress::Kind::AwaitText, 0, scan}; }

// AltGr as SDL reports it: KMOD_MODE on X11 and Wayland; on Windows the key
// arrives as left Ctrl plus right Alt.
bool altgr(uint16_t modifiers) {
    return held(modifiers, KMOD_MODE) || (held(modifiers, KMOD_LCTRL) && held(modifiers, KMOD_RALT));
}

bool is_modifier_key(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
        return true;
    default:
        return false;
    }
}

// Set-1 scan codes of the US letters a to z.
constexpr std::array<uint8_t, 26> LETTER_SCAN = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// The other keys that type characters, by position. ctrl and alt: the
// BIOS's keystroke for the key with Ctrl or Alt held, 0 where it has none.
struct TypingKey {
    SDL_Scancode code;
    uint8_t scan;
    uint16_t ctrl;
    uint16_t alt;
};

constexpr TypingKey TYPING_KEYS[] = {
    {SDL_SCANCODE_1, 0x02, 0, 0x7800},
    {SDL_SCANCODE_2, 0x03, 0x0300, 0x7900},
    {SDL_SCANCODE_3, 0x04, 0, 0x7A00},
    {SDL_SCANCODE_4, 0x05, 0, 0x7B00},
    {SDL_SCANCODE_5, 0x06, 0, 0x7C00},
    {SDL_SCANCODE_6, 0x07, 0x071E, 0x7D00},
    {SDL_SCANCODE_7, 0x08, 0, 0x7E00},
    {SDL_SCANCODE_8, 0x09, 0, 0x7F00},
    {SDL_SCANCODE_9, 0x0A, 0, 0x8000},
    {SDL_SCANCODE_0, 0x0B, 0, 0x8100},
    {SDL_SCANCODE_MINUS, 0x0C, 0x0C1F, 0x8200},
    {SDL_SCANCODE_EQUALS, 0x0D, 0, 0x8300},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, 0x1A1B, 0x1A00},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, 0x1B1D, 0x1B00},
    {SDL_SCANCODE_SEMICOLON, 0x27, 0, 0x2700},
    {SDL_SCANCODE_APOSTROPHE, 0x28, 0, 0x2800},
    {SDL_SCANCODE_GRAVE, 0x29, 0, 0x2900},
    {SDL_SCANCODE_BACKSLASH, 0x2B, 0x2B1C, 0x2B00},
    // The key left of Enter on ISO keyboards sits where the US backslash is.
    {SDL_SCANCODE_NONUSHASH, 0x2B, 0x2B1C, 0x2B00},
    {SDL_SCANCODE_COMMA, 0x33, 0, 0x3300},
    {SDL_SCANCODE_PERIOD, 0x34, 0, 0x3400},
    {SDL_SCANCODE_SLASH, 0x35, 0, 0x3500},
    {SDL_SCANCODE_SPACE, 0x39, 0x3920, 0x3920},
    // Keys of ISO and Japanese keyboards that the US layout lacks.
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, 0, 0},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, 0, 0},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, 0, 0},
};

// Keys whose keystroke the BIOS fixes, alone and with each shift key.
struct FixedKey {
    SDL_Scancode code;
    uint16_t plain;
    uint16_t shift;
    uint16_t ctrl;
    uint16_t alt;
};

constexpr FixedKey FIXED_KEYS[] = {
    {SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100},
    {SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
    // Alt+Enter belongs to the host.
    {SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {SDL_SCANCODE_KP_ENTER, 0xE00D, 0xE00D, 0xE00A, 0},
    {SDL_SCANCODE_F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {SDL_SCANCODE_F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {SDL_SCANCODE_F3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {SDL_SCANCODE_F4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {SDL_SCANCODE_F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {SDL_SCANCODE_F6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {SDL_SCANCODE_F7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {SDL_SCANCODE_F8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {SDL_SCANCODE_F9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {SDL_SCANCODE_F10, 0x4400, 0x5D00, 0x6700, 0x7100},
    {SDL_SCANCODE_F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {SDL_SCANCODE_F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    // The grey cursor block: character 0xE0 tells it from the keypad.
    {SDL_SCANCODE_HOME, 0x47E0, 0x47E0, 0x77E0, 0x9700},
    {SDL_SCANCODE_UP, 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {SDL_SCANCODE_PAGEUP, 0x49E0, 0x49E0, 0x84E0, 0x9900},
    {SDL_SCANCODE_LEFT, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {SDL_SCANCODE_RIGHT, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
    {SDL_SCANCODE_END, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {SDL_SCANCODE_DOWN, 0x50E0, 0x50E0, 0x91E0, 0xA000},
    {SDL_SCANCODE_PAGEDOWN, 0x51E0, 0x51E0, 0x76E0, 0xA100},
    {SDL_SCANCODE_INSERT, 0x52E0, 0x52E0, 0x92E0, 0xA200},
    {SDL_SCANCODE_DELETE, 0x53E0, 0x53E0, 0x93E0, 0xA300},
    // Keypad operators do not change with NumLock.
    {SDL_SCANCODE_KP_DIVIDE, 0xE02F, 0xE02F, 0x9500, 0xA400},
    {SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700},
    {SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    // Keys that reach the BIOS as no keystroke (print screen, break).
    {SDL_SCANCODE_PRINTSCREEN, 0, 0, 0, 0},
    {SDL_SCANCODE_PAUSE, 0, 0, 0, 0},
    {SDL_SCANCODE_APPLICATION, 0, 0, 0, 0},
};

// The keypad's digit keys, cursor keys when NumLock is off. digit: the
// number Alt composes with, NO_DIGIT for the point.
constexpr uint8_t NO_DIGIT = 0xFF;

struct KeypadKey {
    SDL_Scancode code;
    uint8_t scan;
    uint8_t digit;
    uint16_t ctrl;
};

constexpr KeypadKey KEYPAD_KEYS[] = {
    {SDL_SCANCODE_KP_7, 0x47, 7, 0x7700}, {SDL_SCANCODE_KP_8, 0x48, 8, 0x8D00},
    {SDL_SCANCODE_KP_9, 0x49, 9, 0x8400}, {SDL_SCANCODE_KP_4, 0x4B, 4, 0x7300},
    {SDL_SCANCODE_KP_5, 0x4C, 5, 0x8F00}, {SDL_SCANCODE_KP_6, 0x4D, 6, 0x7400},
    {SDL_SCANCODE_KP_1, 0x4F, 1, 0x7500}, {SDL_SCANCODE_KP_2, 0x50, 2, 0x9100},
    {SDL_SCANCODE_KP_3, 0x51, 3, 0x7600}, {SDL_SCANCODE_KP_0, 0x52, 0, 0x9200},
    {SDL_SCANCODE_KP_PERIOD, 0x53, NO_DIGIT, 0x9300},
};

template <typename Entry, size_t N>
const Entry* find_key(const Entry (&table)[N], SDL_Scancode scancode) {
    for (const Entry& entry : table)
        if (entry.code == scancode) return &entry;
    return nullptr;
}

KeyPress letter_press(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers) {
    const int position = scancode - SDL_SCANCODE_A;
    if (altgr(modifiers)) return await_text(LETTER_SCAN[position]);
    const bool alt = held(modifiers, KMOD_ALT);
    const bool ctrl = held(modifiers, KMOD_CTRL);
    if (!alt && !ctrl) return await_text(LETTER_SCAN[position]);
    // Programs tell Alt and Ctrl combinations apart by code alone, so these
    // follow the letter the user's layout puts on the key.
    const int letter = key >= SDLK_a && key <= SDLK_z ? key - SDLK_a : position;
    const uint8_t scan = LETTER_SCAN[static_cast<size_t>(letter)];
    if (alt) return press_keystroke(keystroke(scan, 0));
    return press_keystroke(keystroke(scan, static_cast<uint8_t>(letter + 1)));
}

// The keypad's NumLock turns its keys into digits; Shift turns them back.
KeyPress keypad_press(const KeypadKey& pad, uint16_t modifiers) {
    if (held(modifiers, KMOD_ALT)) return {};  // digits go to the Alt entry; the point gives nothing
    if (held(modifiers, KMOD_CTRL)) return press_keystroke(pad.ctrl);
    if (held(modifiers, KMOD_NUM) != held(modifiers, KMOD_SHIFT)) return await_text(pad.scan);
    return press_keystroke(keystroke(pad.scan, 0));
}

}  // namespace

KeyPress translate_key_down(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers) {
    if (is_modifier_key(scancode)) return {};
    const bool alt = held(modifiers, KMOD_ALT);
    const bool ctrl = held(modifiers, KMOD_CTRL);

    // The host's own keys, as in PC emulators; the program never sees them.
    if (alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER))
        return {KeyPress::Kind::ToggleFullscreen, 0, 0};
    if (ctrl && !alt) {
        if (scancode == SDL_SCANCODE_F5) return {KeyPress::Kind::Screenshot, 0, 0};
        if (scancode == SDL_SCANCODE_F6) return {KeyPress::Kind::Capture, 0, 0};
        if (scancode == SDL_SCANCODE_F9) return {KeyPress::Kind::EndRecording, 0, 0};
        if (scancode == SDL_SCANCODE_F11) return {KeyPress::Kind::Slower, 0, 0};
        if (scancode == SDL_SCANCODE_F12) return {KeyPress::Kind::Faster, 0, 0};
    }

    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return letter_press(scancode, key, modifiers);
    if (const TypingKey* typing = find_key(TYPING_KEYS, scancode)) {
        if (altgr(modifiers)) return await_text(typing->scan);
        if (alt) return press_keystroke(typing->alt);  // Alt wins over Ctrl, as in the BIOS
        if (ctrl) return press_keystroke(typing->ctrl);
        return await_text(typing->scan);
    }
    if (const FixedKey* fixed = find_key(FIXED_KEYS, scancode)) {
        if (alt) return press_keystroke(fixed->alt);
        if (ctrl) return press_keystroke(fixed->ctrl);
        if (held(modifiers, KMOD_SHIFT)) return press_keystroke(fixed->shift);
        return press_keystroke(fixed->plain);
    }
    if (const KeypadKey* pad = find_key(KEYPAD_KEYS, scancode)) return keypad_press(*pad, modifiers);

    // A key the PC keyboard lacks: whatever it types arrives without a scan code.
    if (alt || ctrl) return {};
    return await_text(0);
}

std::optional<uint8_t> alt_keypad_digit(SDL_Scancode scancode, uint16_t modifiers) {
    if (!held(modifiers, KMOD_ALT)) return std::nullopt;
    const KeypadKey* pad = find_key(KEYPAD_KEYS, scancode);
    if (pad == nullptr || pad->digit == NO_DIGIT) return std::nullopt;
    return pad->digit;
}

std::vector<uint16_t> translate_text(const char* utf8, uint8_t scan) {
    std::vector<uint16_t> keystrokes;
    if (utf8 == nullptr) return keystrokes;
    const std::string_view text(utf8);
    for (size_t at = 0; at < text.size();) {
        size_t length = 0;
        const char32_t code_point = next_utf8_code_point(text, at, length);
        if (length == 0) {
            ++at;  // no UTF-8: a stray byte, a cut or overlong form
            continue;
        }
        at += length;
        if (const auto character = unicode_to_cp437(code_point)) keystrokes.push_back(keystroke(scan, *character));
    }
    return keystrokes;
}

void AltKeypadEntry::add_digit(uint8_t digit) {
    // Kept in a byte, as the BIOS keeps it: the number mod 256.
    value_ = static_cast<uint8_t>(value_ * 10 + digit);
    composing_ = true;
}

void AltKeypadEntry::cancel() {
    composing_ = false;
    value_ = 0;
}

std::optional<uint16_t> AltKeypadEntry::finish() {
    const uint8_t value = value_;
    const bool composed = composing_;
    cancel();
    if (!composed || value == 0) return std::nullopt;
    return keystroke(0, value);
}

KeyPress KeyboardTranslator::key_down(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers) {
    if (const auto digit = alt_keypad_digit(scancode, modifiers)) {
        alt_entry_.add_digit(*digit);
        text_ = Text::Dropped;  // the digit SDL may send as text is part of the number
        text_key_ = scancode;
        return {};
    }
    const KeyPress press = translate_key_down(scancode, key, modifiers);
    // Modifiers bring no text of their own; pressing one must not take away
    // the text an input method is about to commit.
    if (is_modifier_key(scancode)) return press;
    if (held(modifiers, KMOD_ALT)) alt_entry_.cancel();
    text_key_ = scancode;
    if (press.kind == KeyPress::Kind::AwaitText) {
        text_ = Text::Paired;
        text_scan_ = press.scan;
    } else {
        // The keystroke, if any, is complete; text SDL sends for it (the "g"
        // of Alt+G, the "+" of the keypad) would be a second one.
        text_ = Text::Dropped;
    }
    return press;
}

std::optional<uint16_t> KeyboardTranslator::key_up(SDL_Scancode scancode, uint16_t modifiers) {
    if (text_ != Text::Free && text_key_ == scancode) text_ = Text::Free;
    if (scancode != SDL_SCANCODE_LALT && scancode != SDL_SCANCODE_RALT) return std::nullopt;
    const uint16_t released = scancode == SDL_SCANCODE_LALT ? KMOD_LALT : KMOD_RALT;
    if (held(static_cast<uint16_t>(modifiers & ~released), KMOD_ALT)) return std::nullopt;  // the other Alt is still down
    const auto composed = alt_entry_.finish();
    if (composed) {
        // Windows composes Alt + keypad numbers itself and sends the
        // character as text after the release; this keystroke already is it.
        text_ = Text::Dropped;
        text_key_ = SDL_SCANCODE_UNKNOWN;
    }
    return composed;
}

std::vector<uint16_t> KeyboardTranslator::text(const char* utf8) {
    switch (text_) {
    case Text::Dropped:
        return {};
    case Text::Paired:
        return translate_text(utf8, text_scan_);
    case Text::Free:
        break;
    }
    return translate_text(utf8, 0);
}
