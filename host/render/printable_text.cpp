// SPDX-License-Identifier: MIT
#include "host/render/printable_text.h"

#include <cstdint>
#include <cstdio>

#include "host/render/cp437.h"

// Walks the text one code point at a time, copying printable ones unchanged and writing every byte
// of the others as \xNN.
std::string printable_text(std::string_view text, bool keep_line_ends) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t length = 0;
        const char32_t code_point = next_utf8_code_point(text, at, length);
        const bool control = length == 0 || code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
        // Undecodable input is taken one byte at a time, so the loop advances and decoding resumes
        // at the very next byte.
        if (length == 0) length = 1;
        if (!control || (keep_line_ends && code_point == '\n')) {
            out.append(text.substr(at, length));
        } else {
            // U+009B, two bytes in UTF-8, comes out as \xC2\x9B.
            for (size_t i = 0; i < length; ++i) {
                char byte[8];
                std::snprintf(byte, sizeof byte, "\\x%02X", static_cast<uint8_t>(text[at + i]));
                out += byte;
            }
        }
        at += length;
    }
    return out;
}
