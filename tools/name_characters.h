// SPDX-License-Identifier: MIT
// Image names in the program's own characters: the index stores code page
// 437, one byte a character, which the program's text screens show; the
// tool's command line and its output speak UTF-8.
#pragma once

#include <string>

// The UTF-8 text in code page 437. False, with `refused` naming the first
// character that has no form there or is a control character (or the byte
// that is not UTF-8), when the text cannot be stored as it is.
bool utf8_to_cp437(const std::string& utf8, std::string& cp437, std::string& refused);
// The same, each character that cannot be stored made a '?': for names a
// pattern file or a file name gives, which the user did not type.
std::string utf8_to_cp437_or_marks(const std::string& utf8);
// Code page 437 bytes as the program shows them, in UTF-8.
std::string cp437_to_utf8(const std::string& cp437);
