// SPDX-License-Identifier: MIT
// Browser key events into the keystrokes a PC keyboard (US layout) puts in
// the BIOS buffer, through the window's own translation: a browser's `code`
// names the key's position as a USB usage, which is what SDL's scan codes
// are, and its `key` is the character the user's layout types, which SDL
// sends as text. Nothing here talks to the browser, so it runs natively too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/sdl/key_translation.h"

// One keydown or keyup as the page sees it.
struct BrowserKeyEvent {
    std::string code;  // KeyboardEvent.code: "KeyA", "ArrowUp", "Numpad7", "AltRight"...
    std::string key;   // KeyboardEvent.key: "a", "A", "ArrowUp", "Dead"...
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    bool alt_graph = false;  // getModifierState("AltGraph")
    bool num_lock = false;   // getModifierState("NumLock")
};

// The SDL scan code of a `code`; SDL_SCANCODE_UNKNOWN for a key a PC lacks.
SDL_Scancode scancode_for_code(const std::string& code);

struct BrowserKeyResult {
    std::vector<uint16_t> keystrokes;  // into the BIOS buffer, in order
    KeyPress::Kind action = KeyPress::Kind::Ignore;  // a host key: fullscreen, slower, faster, screenshot
    // The page keeps the browser's own reaction away (scrolling, find, help).
    bool prevent_default = false;
};

class BrowserKeyboard {
public:
    BrowserKeyResult key_down(const BrowserKeyEvent& event);
    BrowserKeyResult key_up(const BrowserKeyEvent& event);

private:
    // SDL modifier bits of the event, the sides from the keys seen held.
    uint16_t modifiers(const BrowserKeyEvent& event) const;

    KeyboardTranslator translator_;
    uint16_t held_ = 0;  // KMOD_LCTRL... of the modifier keys pressed and not released
};
