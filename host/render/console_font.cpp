// SPDX-License-Identifier: MIT
#include "host/render/console_font.h"

#include <cstring>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

#include "host/render/cp437.h"
#include "host/render/font_file.h"

namespace {

// Turns a PSF1 or PSF2 console font into one 8x16 glyph for each of the 256 CP437 codes. The
// header is parsed into a Layout, the glyph bitmaps are copied, and the optional Unicode table
// maps code points to glyph numbers, through which each CP437 code is looked up. Codes the table
// does not name fall back to a guess and are marked as not exact, which lets a second font fill
// them in. The little-endian reader here checks no bounds, so callers must have made sure that
// four bytes are there.
uint32_t le32(const std::vector<uint8_t>& data, size_t at) {
    return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
           static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

// One UTF-8 character of a PSF2 Unicode table; nullopt when malformed.
std::optional<char32_t> decode_utf8(const std::vector<uint8_t>& data, size_t& at) {
    // The lead byte tells how many continuation bytes follow and supplies the top bits of the
    // value. The position moves only on success, so on failure it still stands at the lead byte.
    const uint8_t lead = data[at];
    int extra;
    char32_t value;
    if (lead < 0x80) {
        extra = 0;
        value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // This is the index of the last continuation byte, so a character cut off by the end of the
    // data is refused before any read past it.
    if (at + static_cast<size_t>(extra) >= data.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const uint8_t next = data[at + static_cast<size_t>(i)];
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 0x29 gives 0xE9.
        value = value << 6 | (next & 0x3F);
    }
    at += static_cast<size_t>(extra) + 1;
    return value;
}

// What the two header formats come down to, so that the code after parse_header needs to know the
// format only for the encoding of the table.
struct Layout {
    size_t glyph_count = 0;
    size_t glyphs_at = 0;
    bool has_table = false;
    bool utf8_table = false;  // PSF2; PSF1 tables hold 16-bit code points
};

// Picks the format by its magic bytes and fills the layout. It does not check that the glyphs fit
// into the data; load_console_font does that before it uses the layout.
bool parse_header(const std::vector<uint8_t>& data, const std::string& path, Layout& layout,
                  std::string& error) {
    // Returns false so that a caller can set the message and fail in one statement.
    const auto wrong_size = [&](uint32_t width, uint32_t height) {
        error = path + ": glyphs are " + std::to_string(width) + "x" + std::to_string(height) +
                ", an 8x16 font is needed";
        return false;
    };
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        const uint8_t mode = data[2];
        // A PSF1 header has no width field, its glyphs being 8 pixels wide, so only the height can
        // be wrong.
        if (data[3] != FONT_HEIGHT) return wrong_size(8, data[3]);
        layout.glyph_count = (mode & 0x01) ? 512 : 256;
        layout.glyphs_at = 4;
        // Either of the two bits announces a table.
        layout.has_table = (mode & 0x06) != 0;
        layout.utf8_table = false;
        return true;
    }
    if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A &&
        data[3] == 0x86) {
        // The fields below reach up to byte 31, and le32 would read past the end of a shorter
        // file.
        if (data.size() < 32) {
            error = path + ": truncated font file";
            return false;
        }
        const uint32_t header_size = le32(data, 8);
        const uint32_t flags = le32(data, 12);
        const uint32_t length = le32(data, 16);
        const uint32_t glyph_bytes = le32(data, 20);
        const uint32_t height = le32(data, 24);
        const uint32_t width = le32(data, 28);
        if (width != FONT_WIDTH || height != FONT_HEIGHT) return wrong_size(width, height);
        // A row of 8 pixels is one byte, so a glyph takes as many bytes as it has rows. A header
        // longer than 32 bytes is accepted, as the glyphs are found through its stated size.
        if (glyph_bytes != FONT_HEIGHT || header_size < 32 || length == 0) {
            error = path + ": damaged PSF2 header";
            return false;
        }
        layout.glyph_count = length;
        layout.glyphs_at = header_size;
        layout.has_table = (flags & 0x01) != 0;
        layout.utf8_table = true;
        return true;
    }
    error = path + ": not a PSF console font";
    return false;
}

bool parse_table(const std::vector<uint8_t>& data, const std::string& path, const Layout& layout,
                 ConsoleFont& font, std::string& error) {
    // The table follows the last glyph directly. With 256 glyphs of 16 bytes after a 4-byte header
    // it starts at byte 4100.
    size_t at = layout.glyphs_at + layout.glyph_count * FONT_HEIGHT;
    for (uint32_t glyph = 0; glyph < layout.glyph_count; ++glyph) {
        // After a sequence mark, the code points combine into one character,
        // which a single-byte screen never shows.
        bool in_sequence = false;
        for (;;) {
            // A PSF2 entry needs at least one byte, a PSF1 entry two. As each glyph's list must
            // end with its own terminator, a table that stops early fails here.
            if (at + (layout.utf8_table ? 1 : 2) > data.size()) {
                error = path + ": truncated font file";
                return false;
            }
            char32_t value;
            if (layout.utf8_table) {
                // 0xFF and 0xFE never occur in UTF-8, so they can serve as terminator and sequence
                // mark, and must be tested before decoding.
                if (data[at] == 0xFF) {
                    ++at;
                    break;
                }
                if (data[at] == 0xFE) {
                    ++at;
                    in_sequence = true;
                    continue;
                }
                const std::optional<char32_t> decoded = decode_utf8(data, at);
                if (!decoded) {
                    error = path + ": damaged Unicode table";
                    return false;
                }
                value = *decoded;
            } else {
                value = static_cast<char32_t>(data[at] | data[at + 1] << 8);
                at += 2;
                if (value == 0xFFFF) break;
                if (value == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
            }
            // Members of a sequence are still read, to reach the terminator, but not entered: each
            // would otherwise claim the glyph of the combined character.
            if (!in_sequence) font.unicode.emplace(value, glyph);
        }
    }
    return true;
}

}  // namespace

// Everything is built in a local font and moved out at the end, so a failed load leaves the
// caller's font as it was.
bool load_console_font(const std::string& path, ConsoleFont& font, std::string& error) {
    std::vector<uint8_t> data;
    if (!read_font_file(path, data, error)) return false;
    Layout layout;
    if (!parse_header(data, path, layout, error)) return false;
    // The first test keeps the subtraction from wrapping. Dividing the remaining bytes, rather
    // than multiplying the count from the header, avoids an overflow with a huge count.
    if (layout.glyphs_at > data.size() ||
        (data.size() - layout.glyphs_at) / FONT_HEIGHT < layout.glyph_count) {
        error = path + ": truncated font file";
        return false;
    }

    ConsoleFont loaded;
    loaded.glyphs.resize(layout.glyph_count);
    for (size_t i = 0; i < layout.glyph_count; ++i)
        std::memcpy(loaded.glyphs[i].data(), data.data() + layout.glyphs_at + i * FONT_HEIGHT,
                    FONT_HEIGHT);
    if (layout.has_table && !parse_table(data, path, layout, loaded, error)) return false;

    // The pointers from these two lookups lead into loaded.glyphs, so they are good only until the
    // final move; the CP437 table therefore takes copies of the glyphs.
    const auto find = [&loaded](char32_t code_point) -> const Glyph* {
        const auto it = loaded.unicode.find(code_point);
        return it == loaded.unicode.end() ? nullptr : &loaded.glyphs[it->second];
    };
    const auto by_index = [&loaded](size_t index) -> const Glyph* {
        return index < loaded.glyphs.size() ? &loaded.glyphs[index] : nullptr;
    };
    static const Glyph blank{};
    const Glyph* question = find(U'?');
    if (question == nullptr) question = by_index('?');
    if (question == nullptr) question = &blank;
    for (int code = 0; code < 256; ++code) {
        const Glyph* glyph = find(cp437_to_unicode(static_cast<uint8_t>(code)));
        // Console fonts name the pointers of 0x10 and 0x11 by their sibling
        // triangles.
        if (glyph == nullptr && code == 0x10) glyph = find(U'\u25B6');
        if (glyph == nullptr && code == 0x11) glyph = find(U'\u25C0');
        // Recorded before the fallbacks below, so only a glyph found by its code point counts as
        // exact. In a font without a table every code is taken by index and none is exact.
        loaded.cp437_exact[static_cast<size_t>(code)] = glyph != nullptr;
        if (glyph == nullptr) glyph = by_index(static_cast<size_t>(code));
        if (glyph == nullptr) glyph = question;
        loaded.cp437[static_cast<size_t>(code)] = *glyph;
    }
    font = std::move(loaded);
    return true;
}

// Fills only gaps: a glyph that the font names itself is never replaced, and neither is one
// already taken from an earlier supplement. The glyph list and the Unicode map stay as they were.
void supplement_console_font(ConsoleFont& font, const ConsoleFont& other) {
    for (size_t code = 0; code < 256; ++code)
        if (!font.cp437_exact[code] && other.cp437_exact[code]) {
            font.cp437[code] = other.cp437[code];
            font.cp437_exact[code] = true;
        }
}

std::string console_font_path(const char* font) {
#ifdef _WIN32
    // The program's own folder, whatever the working directory.
    std::wstring path(MAX_PATH, L'\0');
    DWORD length;
    // A result equal to the buffer size means that the path was cut off, so the buffer doubles
    // until the whole path fits.
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    path.resize(length);
    // Keeps the last separator, so the font's name can be appended directly.
    path.resize(path.find_last_of(L"\\/") + 1);
    // The first call only measures. Since the length is passed explicitly, no terminating null is
    // counted or written into the folder string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string folder(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), folder.data(), size, nullptr,
                        nullptr);
    return folder + font;
#else
    return font;
#endif
}

// Only the default font is required. When the supplement cannot be loaded, its message is dropped
// and the codes keep their fallback glyphs.
bool load_default_console_font(ConsoleFont& font, std::string& error) {
    if (!load_console_font(console_font_path(DEFAULT_CONSOLE_FONT), font, error)) return false;
    ConsoleFont supplement;
    std::string ignored;
    if (load_console_font(console_font_path(SUPPLEMENT_CONSOLE_FONT), supplement, ignored))
        supplement_console_font(font, supplement);
    return true;
}

// A byte cannot index beyond the 256 entries that loading fills, so no check is needed.
const Glyph& font_glyph(const ConsoleFont& font, uint8_t code) { return font.cp437[code]; }
