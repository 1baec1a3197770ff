// SPDX-License-Identifier: MIT
// SDL key events into the keystrokes a PC keyboard (US layout) puts in the
// BIOS buffer: scan code * 256 + character code, as the extended keyboard
// read (interrupt 0x16, service 0x10) returns them. Nothing here talks to
// SDL: the functions take the plain values of SDL's events, so they run
// without a display.
//
// The character of an ordinary key comes from SDL_TEXTINPUT, which knows the
// user's layout, Shift, CapsLock and dead keys; the scan code comes from the
// key's position. So a key press often gives only half a keystroke, and the
// text event that follows it completes it. KeyboardTranslator pairs the two
// and keeps out the text SDL also sends for keys that are no characters to a
// PC (Alt+G gives text "g" on X11, keypad + gives "+"). A host feeds it its
// key and text events, in order, and needs nothing else from this file:
//
//   SDL_KEYDOWN   press = keyboard.key_down(key.keysym.scancode, key.keysym.sym, key.keysym.mod)
//                 Keystroke: put press.keystroke in the BIOS buffer (repeats too: the
//                 BIOS repeats keys as well). ToggleFullscreen, Slower, Faster,
//                 Screenshot, EndRecording: the host's own action. Ignore, AwaitText: nothing.
//   SDL_KEYUP     if (auto keystroke = keyboard.key_up(key.keysym.scancode, key.keysym.mod))
//                     put *keystroke in the buffer          (Alt + keypad digits)
//   SDL_TEXTINPUT for (uint16_t keystroke : keyboard.text(event.text.text))
//                     put keystroke in the buffer
//
// The free functions below are its parts, kept public so each can be tested.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

// What one SDL key press means.
struct KeyPress {
    enum class Kind {
        Ignore,     // nothing for the program (a modifier alone, a key or combination a PC has no code for)
        Keystroke,  // `keystroke` goes into the BIOS buffer
        AwaitText,  // the character comes with the next SDL_TEXTINPUT; pair it with `scan`
        ToggleFullscreen,  // Alt+Enter, either Enter
        Slower,            // Ctrl+F11
        Faster,            // Ctrl+F12
        Screenshot,        // Ctrl+F5
        EndRecording,      // Ctrl+F9
    };
    Kind kind = Kind::Ignore;
    uint16_t keystroke = 0;  // Keystroke: scan * 256 + character
    uint8_t scan = 0;        // AwaitText: the scan code for the character the text brings (0: a key a PC lacks)
};

// One key press, without state. `modifiers` is SDL's keysym.mod (SDL_Keymod
// bits, KMOD_NUM included). Alt + keypad digits give Ignore here: see
// alt_keypad_digit. AltGr (KMOD_MODE, or left Ctrl with right Alt as Windows
// reports it) on a typing key gives AwaitText, since the layout's text is the
// character; the right Alt key alone is Alt, as on a US keyboard.
KeyPress translate_key_down(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers);

// The digit of a keypad digit key pressed with Alt held (NumLock on or off),
// which goes into an AltKeypadEntry; nothing for any other key press.
std::optional<uint8_t> alt_keypad_digit(SDL_Scancode scancode, uint16_t modifiers);

// The characters of an SDL_TEXTINPUT event (UTF-8) as keystrokes: each code
// point in code page 437 with `scan` as its scan code (0 for text no key
// press is waiting for, such as an input method's). Characters code page 437
// lacks, and malformed UTF-8, give nothing.
std::vector<uint16_t> translate_text(const char* utf8, uint8_t scan);

// Alt + keypad digits, the DOS way of typing any character code: the number
// typed while Alt is held becomes, when Alt is released, one keystroke with
// the number mod 256 as its character and scan code 0. As in the BIOS, which
// keeps the number in a byte and takes 0 for "none", a number that is 0 mod
// 256 gives nothing, and so does an Alt press with no digit.
class AltKeypadEntry {
public:
    void add_digit(uint8_t digit);
    // Another key pressed with Alt: the number is dropped, as the BIOS drops it.
    void cancel();
    // True once a digit has been typed, until finish or cancel.
    bool composing() const { return composing_; }
    // Alt released: the keystroke, if any; the entry starts afresh.
    std::optional<uint16_t> finish();

private:
    bool composing_ = false;
    uint8_t value_ = 0;
};

// The translation with its state: the scan code waiting for its character,
// the text to keep out, the Alt + keypad number. See the top of this file for
// how a host uses it.
class KeyboardTranslator {
public:
    // Returns what translate_key_down does, except that Alt + keypad digits,
    // collected here, give Ignore.
    KeyPress key_down(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers);
    // `modifiers` as the SDL_KEYUP event has them: without the key released.
    std::optional<uint16_t> key_up(SDL_Scancode scancode, uint16_t modifiers);
    std::vector<uint16_t> text(const char* utf8);

private:
    // What the next SDL_TEXTINPUT belongs to. SDL sends the text of a key
    // press between its SDL_KEYDOWN and SDL_KEYUP; text at any other time
    // comes from an input method and has no scan code.
    enum class Text { Free, Paired, Dropped };
    Text text_ = Text::Free;
    SDL_Scancode text_key_ = SDL_SCANCODE_UNKNOWN;  // the key press Paired or Dropped belongs to
    uint8_t text_scan_ = 0;
    AltKeypadEntry alt_entry_;
};
