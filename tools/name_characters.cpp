// SPDX-License-Identifier: MIT
#include "tools/name_characters.h"

#include <cstdint>
#include <cstdio>

#include "host/render/cp437.h"

namespace {

// Converts names between UTF-8 and code page 437. Both functions that take UTF-8 go through
// convert, which walks the text by code points and, at one it cannot store, either stops with a
// reason or puts a '?'. The way back maps byte by byte.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

std::string code_point_text(char32_t c) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
    return number;
}

// The conversion; each character that cannot be stored is a '?' when
// `marks`, else the end of it.
bool convert(const std::string& utf8, std::string& cp437, std::string& refused, bool marks) {
    cp437.clear();
    for (size_t at = 0; at < utf8.size();) {
        size_t length = 0;
        const char32_t c = next_utf8_code_point(utf8, at, length);
        std::string why;
        // A length of 0 means no valid sequence starts here. Setting it to 1 passes over just that
        // byte, so the loop moves on and, with marks, each such byte gets its own '?'.
        if (length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "\\x%02X", static_cast<uint8_t>(utf8[at]));
            why = std::string("the byte ") + byte + ", which is not UTF-8";
            length = 1;
        } else if (is_control(c)) {
            why = "the control character " + code_point_text(c);
        } else if (const auto found = unicode_to_cp437(c)) {
            cp437.push_back(static_cast<char>(*found));
        } else {
            why = "\"" + utf8.substr(at, length) + "\" (" + code_point_text(c) +
                  "), which the program's characters (code page 437) lack";
        }
        if (!why.empty()) {
            if (!marks) {
                // What was converted before this character stays in cp437.
                refused = why;
                return false;
            }
            cp437.push_back('?');
        }
        at += length;
    }
    return true;
}

}  // namespace

bool utf8_to_cp437(const std::string& utf8, std::string& cp437, std::string& refused) {
    return convert(utf8, cp437, refused, false);
}

std::string utf8_to_cp437_or_marks(const std::string& utf8) {
    std::string cp437;
    std::string refused;
    // With marks on, convert cannot return false, so its result is not needed.
    convert(utf8, cp437, refused, true);
    return cp437;
}

std::string cp437_to_utf8(const std::string& cp437) {
    std::string out;
    for (const char c : cp437) append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(c)));
    return out;
}
