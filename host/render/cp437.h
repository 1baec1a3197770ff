// SPDX-License-Identifier: MIT
// Code page 437 as the VGA's character generator shows it, in Unicode.
#pragma once

#include <cstdint>
#include <string>

// The code point of the glyph a VGA draws for this character byte: the
// graphic glyphs for the control codes, a space for 0, a no-break space for 0xFF.
char32_t cp437_to_unicode(uint8_t code);

// Appends the UTF-8 of a code point; anything that is not a Unicode scalar
// value becomes U+FFFD.
void append_utf8(std::string& out, char32_t code_point);
