// SPDX-License-Identifier: MIT
// Code page 437 as the VGA's character generator shows it, in Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The code point of the glyph a VGA draws for this character byte: the
// graphic glyphs for the control codes, a space for 0, a no-break space for 0xFF.
char32_t cp437_to_unicode(uint8_t code);

// Appends the UTF-8 of a code point; anything that is not a Unicode scalar
// value becomes U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

// The one way typed text (SDL's text input, the browser's keys, a script's
// lines, the library tool's names) becomes the program's characters.
//
// The byte that shows this code point, from the glyphs above: U+00E4 gives
// 0x84, U+263A gives 0x01, U+00A0 gives 0xFF; none for a code point code page
// 437 lacks, and none for the control codes U+0000 to U+001F and U+007F,
// which show no glyph of their own.
std::optional<uint8_t> unicode_to_cp437(char32_t code_point);

// The code point whose UTF-8 starts at text[at], and its length in bytes;
// length 0 when the bytes there are no UTF-8 (a stray or missing
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
char32_t next_utf8_code_point(std::string_view text, size_t at, size_t& length);
