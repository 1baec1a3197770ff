// SPDX-License-Identifier: MIT
#include "host/start/key_names.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Scan codes of the US layout, by the unshifted and shifted characters of each key.
struct KeyPosition {
    // High byte of the keystroke. Both characters of a key share it, so only the low byte tells p
    // (0x1970) from P (0x1950).
    uint8_t scan;
    const char* plain;
    const char* shifted;
};

// No character stands on two keys, so the order of the rows doesn't affect a search.
constexpr KeyPosition LAYOUT[] = {
    {0x02, "1", "!"}, {0x03, "2", "@"}, {0x04, "3", "#"}, {0x05, "4", "$"}, {0x06, "5", "%"},
    {0x07, "6", "^"}, {0x08, "7", "&"}, {0x09, "8", "*"}, {0x0A, "9", "("}, {0x0B, "0", ")"},
    {0x0C, "-", "_"}, {0x0D, "=", "+"}, {0x10, "q", "Q"}, {0x11, "w", "W"}, {0x12, "e", "E"},
    {0x13, "r", "R"}, {0x14, "t", "T"}, {0x15, "y", "Y"}, {0x16, "u", "U"}, {0x17, "i", "I"},
    {0x18, "o", "O"}, {0x19, "p", "P"}, {0x1A, "[", "{"}, {0x1B, "]", "}"}, {0x1E, "a", "A"},
    {0x1F, "s", "S"}, {0x20, "d", "D"}, {0x21, "f", "F"}, {0x22, "g", "G"}, {0x23, "h", "H"},
    {0x24, "j", "J"}, {0x25, "k", "K"}, {0x26, "l", "L"}, {0x27, ";", ":"}, {0x28, "'", "\""},
    {0x29, "`", "~"}, {0x2B, "\\", "|"}, {0x2C, "z", "Z"}, {0x2D, "x", "X"}, {0x2E, "c", "C"},
    {0x2F, "v", "V"}, {0x30, "b", "B"}, {0x31, "n", "N"}, {0x32, "m", "M"}, {0x33, ",", "<"},
    {0x34, ".", ">"}, {0x35, "/", "?"}, {0x39, " ", " "},
};

// A key known by a word instead of its character. Names are matched exactly, case included, and
// where two share a keystroke the earlier one is what name_for_keystroke returns: Return, not
// Enter.
struct NamedKey {
    const char* name;
    uint16_t keystroke;
};

// The grey cursor block gives character 0xE0, function keys character 0.
constexpr NamedKey NAMED_KEYS[] = {
    {"Return", 0x1C0D}, {"Enter", 0x1C0D}, {"Esc", 0x011B},  {"Space", 0x3920},
    {"Backspace", 0x0E08}, {"Tab", 0x0F09}, {"Up", 0x48E0},   {"Down", 0x50E0},
    {"Left", 0x4BE0},   {"Right", 0x4DE0}, {"Home", 0x47E0},  {"End", 0x4FE0},
    {"PgUp", 0x49E0},   {"PgDn", 0x51E0},  {"Insert", 0x52E0}, {"Delete", 0x53E0},
    {"F1", 0x3B00},     {"F2", 0x3C00},    {"F3", 0x3D00},    {"F4", 0x3E00},
    {"F5", 0x3F00},     {"F6", 0x4000},    {"F7", 0x4100},    {"F8", 0x4200},
    {"F9", 0x4300},     {"F10", 0x4400},   {"F11", 0x8500},   {"F12", 0x8600},
};

// Looks the letter up as a typed character and keeps the high byte: G becomes g, 0x2267, and so
// 0x22.
uint8_t scan_of_letter(char letter) {
    const uint16_t keystroke = keystroke_for_character(static_cast<uint8_t>(std::tolower(letter)));
    return static_cast<uint8_t>(keystroke >> 8);
}

}  // namespace

// Puts the key's scan code in the high byte and the character in the low one. The control
// characters in the switch have no row in LAYOUT and are settled first.
uint16_t keystroke_for_character(uint8_t character) {
    switch (character) {
    case 13: return 0x1C0D;
    case 27: return 0x011B;
    case 8: return 0x0E08;
    case 9: return 0x0F09;
    default: break;
    }
    for (const KeyPosition& key : LAYOUT)
        if (key.plain[0] == character || key.shifted[0] == character)
            return static_cast<uint16_t>(key.scan << 8 | character);
    // Characters the keyboard has no key for arrive as Alt + keypad digits do:
    // the character code with scan code 0.
    return character;
}

// Tries the forms in turn: one character, a table name, Alt or Ctrl with a letter, then a hex
// code. A single character succeeds even if no key has it. On failure keystroke is left as it was.
bool keystroke_for_name(const std::string& name, uint16_t& keystroke) {
    if (name.size() == 1) {
        keystroke = keystroke_for_character(static_cast<uint8_t>(name[0]));
        return true;
    }
    for (const NamedKey& key : NAMED_KEYS)
        if (name == key.name) {
            keystroke = key.keystroke;
            return true;
        }
    if (name.size() == 5 && std::isalpha(static_cast<unsigned char>(name[4]))) {
        if (name.compare(0, 4, "Alt+") == 0) {
            // Alt leaves the character byte 0: Alt+G is 0x2200.
            keystroke = static_cast<uint16_t>(scan_of_letter(name[4]) << 8);
            return true;
        }
    }
    if (name.size() == 6 && std::isalpha(static_cast<unsigned char>(name[5])) &&
        name.compare(0, 5, "Ctrl+") == 0) {
        // Control codes count from '@' (0x40), so G (0x47) gives 7 and Ctrl+G becomes 0x2207.
        const uint8_t control = static_cast<uint8_t>(std::toupper(name[5]) - '@');
        keystroke = static_cast<uint16_t>(scan_of_letter(name[5]) << 8 | control);
        return true;
    }
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        char* end = nullptr;
        // The length test above ensures at least one character after 0x. Stray text or a value
        // over 0xFFFF is refused. If the low byte isn't 0, it alone picks the keystroke: 0x1B
        // gives 0x011B.
        const unsigned long code = std::strtoul(name.c_str() + 2, &end, 16);
        if (*end != 0 || code > 0xFFFF) return false;
        // A KeyCode: an extended key is its scan code with character 0.
        if ((code & 0xFF) == 0) keystroke = static_cast<uint16_t>(code);
        else keystroke = keystroke_for_character(static_cast<uint8_t>(code));
        return true;
    }
    return false;
}

bool name_for_keystroke(uint16_t keystroke, std::string& name) {
    // Each candidate is read back through keystroke_for_name, so a name is accepted only if a
    // script using it yields this very keystroke. name is written only on a match.
    const auto gives = [&](const std::string& candidate) {
        uint16_t named = 0;
        if (!keystroke_for_name(candidate, named) || named != keystroke) return false;
        name = candidate;
        return true;
    };
    // A blank is left to the table's Space, since a bare one would be lost when the script line is
    // split into words.
    const uint8_t character = static_cast<uint8_t>(keystroke & 0xFF);
    // '#' would start a comment.
    if (character > ' ' && character < 0x7F && character != '#' && gives(std::string(1, static_cast<char>(character))))
        return true;
    for (const NamedKey& key : NAMED_KEYS)
        if (gives(key.name)) return true;
    // 0x2200 has character 0 and no table entry, so it is found here as Alt+G.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (gives(std::string("Alt+") + letter) || gives(std::string("Ctrl+") + letter)) return true;
    return false;
}
