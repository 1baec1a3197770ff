// SPDX-License-Identifier: MIT
// VGA-style 8x16 console fonts in the PSF1 and PSF2 formats of the Linux
// console, plain or gzip-compressed, to draw the text screen with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Both from Debian's console-setup-linux. FullGreek draws the double-line
// boxes and the symbols of 0x01-0x1F as a VGA does (Uni2 maps those to
// single lines or lacks them); Uni2 fills the few characters FullGreek lacks.
// Windows has no console fonts of its own to share: they lie in fonts/
// beside the program, which is where its zip puts them.
#ifdef _WIN32
constexpr const char* DEFAULT_CONSOLE_FONT = "fonts/FullGreek-VGA16.psf.gz";
constexpr const char* SUPPLEMENT_CONSOLE_FONT = "fonts/Uni2-VGA16.psf.gz";
#else
constexpr const char* DEFAULT_CONSOLE_FONT = "/usr/share/consolefonts/FullGreek-VGA16.psf.gz";
constexpr const char* SUPPLEMENT_CONSOLE_FONT = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
#endif
constexpr int FONT_WIDTH = 8;
constexpr int FONT_HEIGHT = 16;

// Sixteen rows from the top; bit 7 of a row is the leftmost pixel.
using Glyph = std::array<uint8_t, FONT_HEIGHT>;

struct ConsoleFont {
    std::vector<Glyph> glyphs;
    // Code point -> glyph index, from the font's Unicode table (single code
    // points only; sequences of combining characters are not needed here).
    std::unordered_map<char32_t, uint32_t> unicode;
    // The glyph drawn for each code page 437 byte, resolved at load time.
    std::array<Glyph, 256> cp437{};
    // Whether that glyph came from the Unicode table rather than a fallback.
    std::array<bool, 256> cp437_exact{};
};

// Replaces font with the one in the file. False, with a one-line message
// naming the file, when it cannot be read, is not a PSF font, is truncated or
// damaged, or is not 8 pixels wide and 16 high.
bool load_console_font(const std::string& path, ConsoleFont& font, std::string& error);

// For every code page 437 byte that font has no Unicode entry for, takes
// the glyph of other when other has one.
void supplement_console_font(ConsoleFont& font, const ConsoleFont& other);

// Where the font file of one of the two names above is: the name itself,
// or on Windows the name in the running program's folder.
std::string console_font_path(const char* font);

// DEFAULT_CONSOLE_FONT, supplemented from SUPPLEMENT_CONSOLE_FONT when that
// one is there too. False with the message of the default font.
bool load_default_console_font(ConsoleFont& font, std::string& error);

// The glyph for a code page 437 byte: the glyph the Unicode table gives its
// code point; without one, the glyph with the byte's own index; without that,
// the glyph of '?'.
const Glyph& font_glyph(const ConsoleFont& font, uint8_t code);
