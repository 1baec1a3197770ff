// SPDX-License-Identifier: MIT
#include "tools/name_characters.h"

#include <cstdint>
#include <cstdio>
#include <map>

#include "host/render/cp437.h"

namespace {

// The byte of each character that code page 437 shows, from the glyph
// table the screens are drawn with. The space and the no-break space come
// from 0x20 and 0xFF, not from 0x00, which ends a name.
const std::map<char32_t, uint8_t>& cp437_bytes() {
    static const std::map<char32_t, uint8_t> table = [] {
        std::map<char32_t, uint8_t> bytes;
        for (int code = 255; code >= 1; --code) bytes[cp437_to_unicode(static_cast<uint8_t>(code))] = static_cast<uint8_t>(code);
        return bytes;
    }();
    return table;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The code point that starts at `at`, and how many bytes it takes; 0 bytes
// when they are no UTF-8.
char32_t next_code_point(const std::string& text, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    length = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    size_t more = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        value = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        value = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + more >= text.size()) return 0;
    for (size_t i = 1; i <= more; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    length = more + 1;
    return value;
}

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
        const char32_t c = next_code_point(utf8, at, length);
        std::string why;
        if (length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "\\x%02X", static_cast<uint8_t>(utf8[at]));
            why = std::string("the byte ") + byte + ", which is not UTF-8";
            length = 1;
        } else if (is_control(c)) {
            why = "the control character " + code_point_text(c);
        } else if (const auto found = cp437_bytes().find(c); found != cp437_bytes().end()) {
            cp437.push_back(static_cast<char>(found->second));
        } else {
            why = "\"" + utf8.substr(at, length) + "\" (" + code_point_text(c) +
                  "), which the program's characters (code page 437) lack";
        }
        if (!why.empty()) {
            if (!marks) {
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
    convert(utf8, cp437, refused, true);
    return cp437;
}

std::string cp437_to_utf8(const std::string& cp437) {
    std::string out;
    for (const char c : cp437) append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(c)));
    return out;
}
