// SPDX-License-Identifier: MIT
// The screen as the hosts show it and dump it: code page 437, the console
// font, RGB rendering of both modes, PNG files and the dump files.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/render/console_font.h"
#include "host/render/cp437.h"
#include "host/render/dumps.h"
#include "host/machine/machine.h"
#include "host/render/png_writer.h"
#include "host/render/screen_render.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// The defaulted comparison also supplies the != that expect_cell relies on, and lets EXPECT_EQ
// compare whole colours instead of three channels.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Rgb. The
// int casts matter because a uint8_t would be streamed as a character.
void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// The colours below are the standard 16-colour text palette as 8-bit RGB: 0xAA is a normal
// channel, and 0x55 is added for the bright colours.
constexpr Rgb BLACK{0x00, 0x00, 0x00};
constexpr Rgb BLUE{0x00, 0x00, 0xAA};
constexpr Rgb RED{0xAA, 0x00, 0x00};
constexpr Rgb LIGHT_GREY{0xAA, 0xAA, 0xAA};
constexpr Rgb YELLOW{0xFF, 0xFF, 0x55};
constexpr Rgb WHITE{0xFF, 0xFF, 0xFF};
// Attribute colour 6 is the irregular one: its green is halved to 0x55, where the pattern of the
// other dark colours would give 0xAA.
constexpr Rgb BROWN{0xAA, 0x55, 0x00};
constexpr Rgb LIGHT_CYAN{0x55, 0xFF, 0xFF};

// Rows are stored top to bottom with three bytes per pixel and no padding: in a 320-wide image,
// pixel (17, 3) starts at byte (3 * 320 + 17) * 3 = 2931. The coordinates are not range-checked,
// so callers assert the image size first.
Rgb pixel(const RgbFrame& image, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                       static_cast<size_t>(x)) * 3;
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

// A file that cannot be opened gives an empty result, which callers notice through their size or
// content checks. The stream-buffer iterators copy raw bytes; formatted ones would skip
// whitespace.
Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A failed ASSERT returns from this helper but not from the test that called it; the failure is
// still recorded.
void write_gzip(const fs::path& path, const Bytes& data) {
    gzFile out = gzopen(path.string().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, data.data(), static_cast<unsigned>(data.size())),
              static_cast<int>(data.size()));
    // Closing flushes the remaining data and writes the gzip trailer, so the file is complete only
    // after this call.
    ASSERT_EQ(gzclose(out), Z_OK);
}

// Lowest byte first, the order of PSF2 header fields: 32 becomes 20 00 00 00.
void put_le32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Highest byte first, as PNG stores its integers. Each byte is widened to uint32_t before the
// shift, because a byte of 0x80 or more shifted by 24 would not fit a signed int. The caller must
// ensure that at + 3 is inside the data.
uint32_t be32(const Bytes& data, size_t at) {
    return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
           uint32_t{data[at + 3]};
}

// Glyph i of a fixture font has every row equal to i, so a glyph tells its index.
Bytes fixture_glyphs(size_t count, size_t height = 16) {
    Bytes out;
    // The height here counts bytes per glyph, so psf2 passes rows times bytes per row. The value
    // is the index modulo 256, hence glyphs are distinguishable up to 256 of them.
    for (size_t i = 0; i < count; ++i) out.insert(out.end(), height, static_cast<uint8_t>(i));
    return out;
}

// The counterpart of fixture_glyphs: the glyph a loader should return when it picked the one at
// this index.
Glyph glyph_of_index(size_t index) {
    Glyph glyph;
    glyph.fill(static_cast<uint8_t>(index));
    return glyph;
}

// Per glyph, the UTF-8 bytes of its Unicode table entry (without the 0xFF end).
Bytes psf2(uint32_t count, const std::vector<std::string>& table, uint32_t width = 8,
           uint32_t height = 16) {
    // The four magic bytes open a 32-byte header of little-endian words. The error tests patch it
    // by offset: the header size is at 8 to 11 and the glyph count at 16 to 19.
    Bytes out = {0x72, 0xB5, 0x4A, 0x86};
    put_le32(out, 0);                                // version
    put_le32(out, 32);                               // header size
    put_le32(out, table.empty() ? 0 : 1);            // flags: Unicode table
    put_le32(out, count);
    // Rows are padded to whole bytes: a width of 8 takes one byte per row and a width of 9 takes
    // two, so a 9x16 glyph has 32 bytes.
    put_le32(out, height * ((width + 7) / 8));       // bytes per glyph
    put_le32(out, height);
    put_le32(out, width);
    const Bytes glyphs = fixture_glyphs(count, height * ((width + 7) / 8));
    out.insert(out.end(), glyphs.begin(), glyphs.end());
    // Entries follow glyph order, so a glyph without any characters still needs its lone 0xFF;
    // leaving it out would shift the entries of the glyphs after it.
    for (size_t i = 0; i < table.size(); ++i) {
        out.insert(out.end(), table[i].begin(), table[i].end());
        out.push_back(0xFF);
    }
    return out;
}

// 256 glyphs; per glyph its 16-bit table entries (without the 0xFFFF end).
Bytes psf1(const std::vector<std::vector<uint16_t>>& table, uint8_t height = 16) {
    // The PSF1 header is four bytes: two magic bytes, the mode, in which bit 1 announces a Unicode
    // table, and the glyph height. Width is not stored because it is fixed at 8, so the height is
    // also the byte count of a glyph.
    Bytes out = {0x36, 0x04, static_cast<uint8_t>(table.empty() ? 0 : 2), height};
    const Bytes glyphs = fixture_glyphs(256, height);
    out.insert(out.end(), glyphs.begin(), glyphs.end());
    for (const auto& entries : table) {
        // Table values are little-endian, low byte first: 0x2554 is written as 54 25.
        for (uint16_t v : entries) out.insert(out.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)});
        out.insert(out.end(), {0xFF, 0xFF});
    }
    return out;
}

// The size comes from the file's header and is repeated in the image, so that pixel() and
// expect_cell() can work on a decoded file as on a rendered frame.
struct DecodedPng {
    int width = 0;
    int height = 0;
    RgbFrame image;
};

// PNG's Paeth predictor: of left, above and upper left, take the one nearest to a + b - c, with
// ties going to a, then b. For a = 10, b = 20, c = 15 the estimate is 15, the distances are 5, 5
// and 0, and c is chosen. The sums are done in int because the estimate can leave the range of a
// byte.
uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A reader for 8-bit RGB, non-interlaced PNG files, checking every chunk's CRC.
void decode_png(const Bytes& file, DecodedPng& png) {
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(file.size(), 8u);
    ASSERT_EQ(Bytes(file.begin(), file.begin() + 8), signature);
    Bytes idat;
    bool ended = false;
    bool first = true;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes 12 bytes
    // besides its data. The first check makes the length readable, the second proves that the data
    // and CRC lie inside the file before they are touched.
    for (size_t at = 8; at < file.size();) {
        ASSERT_LE(at + 12, file.size());
        const uint32_t length = be32(file, at);
        ASSERT_LE(at + 12 + length, file.size());
        const std::string type(file.begin() + long(at) + 4, file.begin() + long(at) + 8);
        const uint8_t* data = file.data() + at + 8;
        // The CRC covers the type and the data but not the length field, hence the start at offset
        // 4 and the 4 extra bytes. The inner call yields zlib's initial value.
        const uLong crc = crc32(crc32(0, Z_NULL, 0), file.data() + at + 4, length + 4);
        ASSERT_EQ(be32(file, at + 8 + length), crc) << type;
        if (first) {
            ASSERT_EQ(type, "IHDR");
        }
        first = false;
        if (type == "IHDR") {
            ASSERT_EQ(length, 13u);
            png.width = int(be32(file, at + 8));
            png.height = int(be32(file, at + 12));
            ASSERT_EQ(data[8], 8) << "bit depth";
            ASSERT_EQ(data[9], 2) << "colour type RGB";
            ASSERT_EQ(data[12], 0) << "interlace";
        } else if (type == "IDAT") {
            // The image is one zlib stream that may be split across IDAT chunks at any byte, so
            // the pieces are joined and decompressed after the loop.
            idat.insert(idat.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
            // IEND must finish exactly at the end of the file, which also makes it the last chunk
            // the loop sees.
            ASSERT_EQ(at + 12 + length, file.size()) << "bytes after IEND";
        }
        at += 12 + length;
    }
    ASSERT_TRUE(ended);
    const size_t stride = size_t(png.width) * 3;
    // Each row is preceded by one filter byte: a 7x5 image has a stride of 21 and decompresses to
    // 22 * 5 = 110 bytes.
    Bytes raw((stride + 1) * size_t(png.height));
    uLongf raw_size = uLongf(raw.size());
    // A stream longer than the buffer makes uncompress fail; a shorter one succeeds but lowers
    // raw_size, which the next check catches.
    ASSERT_EQ(uncompress(raw.data(), &raw_size, idat.data(), uLong(idat.size())), Z_OK);
    ASSERT_EQ(raw_size, raw.size());
    png.image.width = png.width;
    png.image.height = png.height;
    png.image.rgb.assign(stride * size_t(png.height), 0);
    for (size_t y = 0; y < size_t(png.height); ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* in = raw.data() + y * (stride + 1) + 1;
        uint8_t* out = png.image.rgb.data() + y * stride;
        // The filters refer to reconstructed bytes, so this points into the output row above and
        // not into the raw data. Rows must therefore be decoded from top to bottom.
        const uint8_t* up = y > 0 ? out - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // Here a is the same channel of the pixel to the left, three bytes back, b the byte
            // above and c the one above a. Neighbours outside the image count as 0.
            const uint8_t a = i >= 3 ? out[i - 3] : 0, b = up ? up[i] : 0,
                          c = (up && i >= 3) ? up[i - 3] : 0;
            uint8_t predictor = 0;
            switch (filter) {
            case 0: predictor = 0; break;
            case 1: predictor = a; break;
            case 2: predictor = b; break;
            // The sum is formed in int, so it keeps its ninth bit: 200 and 100 average to 150.
            case 3: predictor = uint8_t((a + b) / 2); break;
            case 4: predictor = paeth(a, b, c); break;
            default: FAIL() << "filter type " << int(filter);
            }
            // The addition wraps modulo 256 by design of the format: a stored 0xFF means one less
            // than the predictor.
            out[i] = uint8_t(in[i] + predictor);
        }
    }
}

// Code points in a UTF-8 string: every byte that does not continue a character.
size_t code_points(const std::string& text) {
    size_t count = 0;
    // Continuation bytes have the form 10xxxxxx. The three bytes E2 95 94 of ╔ contain two of them
    // and so count as one character.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

// A cell is two bytes, the character and then its attribute. With 80 columns, row 24, column 79
// starts at (24 * 80 + 79) * 2 = 3998.
void put_cell(int row, int column, uint8_t character, uint8_t attribute) {
    const size_t at = static_cast<size_t>(row * TEXT_COLUMNS + column) * 2;
    machine.text[at] = character;
    machine.text[at + 1] = attribute;
}

// The tests share the global machine, so each starts with a reset that leaves it in text mode with
// blank light grey on black cells. Tests of graphics mode switch over themselves.
class HostRenderMachine : public ::testing::Test {
protected:
    void SetUp() override {
        machine_reset(nullptr, DEFAULT_DOS_MEMORY, true);
        // The process id and test name keep tests that run in parallel out of each other's files.
        // Removing the directory first clears leftovers of an earlier process that had the same
        // id.
        dir_ = fs::temp_directory_path() /
               ("host_render_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The font is loaded once per process and shared by reference; after a failed load the next
    // call tries again. ASSERT cannot be used in a function that returns a value, so callers must
    // check HasFailure() before using the font.
    const ConsoleFont& system_font() {
        static ConsoleFont font;
        static bool loaded = false;
        if (!loaded) {
            std::string error;
            loaded = load_console_font(DEFAULT_CONSOLE_FONT, font, error);
            EXPECT_TRUE(loaded) << error << " (the test command installs console-setup-linux)";
        }
        return font;
    }

    fs::path dir_;
};

// --- code page 437 ---------------------------------------------------------

TEST(HostRenderCp437, TellingCodesMapToTheirGlyphs) {
    // The edges of the table matter most: 0x00 becomes a plain space and not a NUL, 0xFF a
    // no-break space, and the codes below 0x20 are symbols and not control characters.
    const struct {
        uint8_t code;
        char32_t expected;
    } cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x0F, U'☼'}, {0x1F, U'▼'}, {'A', U'A'},   {0x7F, U'⌂'},
        {0x80, U'Ç'}, {0xB3, U'│'}, {0xC9, U'╔'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xFF, U'\u00A0'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(cp437_to_unicode(c.code)), uint32_t(c.expected)) << "code " << int(c.code);
}

TEST(HostRenderCp437, Utf8OfEachLength) {
    // One character for each encoded length from one to four bytes, then two values that UTF-8
    // cannot carry, which come out as the replacement character U+FFFD.
    const struct {
        char32_t code_point;
        std::string utf8;
    } cases[] = {
        {U'A', "A"},
        {U'\u00E9', "\xC3\xA9"},
        {U'\u2554', "\xE2\x95\x94"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {char32_t(0xD800), "\xEF\xBF\xBD"},    // a surrogate is no character
        {char32_t(0x110000), "\xEF\xBF\xBD"},  // beyond Unicode
    };
    for (const auto& c : cases) {
        // The leading x proves that the function appends and leaves earlier text in place.
        std::string out = "x";
        append_utf8(out, c.code_point);
        EXPECT_EQ(out, "x" + c.utf8) << "U+" << std::hex << uint32_t(c.code_point);
    }
}

// --- the text screen as text -----------------------------------------------

TEST_F(HostRenderMachine, TextDumpIsTwentyFiveLinesOfEighty) {
    put_cell(0, 0, 0xC9, 0x1E);
    put_cell(0, 1, 0xCD, 0x1E);
    put_cell(0, 2, 0xBB, 0x1E);
    put_cell(1, 0, 0xBA, 0x07);
    // Character 0x00 must appear as a space in the dump; a NUL byte would spoil the text file.
    put_cell(1, 1, 0x00, 0x07);
    put_cell(1, 2, 0xBA, 0x07);
    put_cell(24, 79, 'Z', 0x07);
    const fs::path path = dir_ / "screen.txt";
    std::string error;
    ASSERT_TRUE(dump_text(path.string(), error)) << error;

    const Bytes bytes = read_file(path);
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::vector<std::string> lines;
    size_t start = 0;
    // After the loop, start is one past the last newline, so its equality with the text size shows
    // that nothing follows the last line.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size());
    ASSERT_EQ(lines.size(), 25u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(code_points(lines[i]), 80u) << "line " << i;
    EXPECT_EQ(lines[0], "╔═╗" + std::string(77, ' '));
    EXPECT_EQ(lines[1], "║ ║" + std::string(77, ' '));
    EXPECT_EQ(lines[12], std::string(80, ' '));
    EXPECT_EQ(lines[24], std::string(79, ' ') + "Z");
    EXPECT_EQ(text, text_screen_utf8());
}

// --- graphics mode ---------------------------------------------------------

TEST_F(HostRenderMachine, GraphicsPixelsGoThroughTheDac) {
    set_video_mode(MODE_VGA_256);
    machine.vga[3 * SCREEN_WIDTH + 17] = 5;
    machine.vga[199 * SCREEN_WIDTH + 319] = 6;
    // DAC channels have six bits and are widened to eight. The expected values agree with v << 2 |
    // v >> 4: 32 gives 130, 1 gives 4, 16 gives 65 and 62 gives 251. A truncating 32 * 255 / 63
    // would give 129.
    set_dac_entry(5, 63, 0, 32);
    set_dac_entry(6, 1, 16, 62);
    RgbFrame image;
    render_graphics(image);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    ASSERT_EQ(image.rgb.size(), 320u * 200u * 3u);
    EXPECT_EQ(pixel(image, 17, 3), (Rgb{255, 0, 130}));
    EXPECT_EQ(pixel(image, 319, 199), (Rgb{4, 65, 251}));
    EXPECT_EQ(pixel(image, 0, 0), BLACK);  // entry 0 of the default palette
    EXPECT_EQ(pixel(image, 18, 3), BLACK);
}

// --- PNG files -------------------------------------------------------------

TEST_F(HostRenderMachine, PngReadsBackAsTheImage) {
    RgbFrame image;
    // Unequal and odd dimensions expose swapped axes and row padding, since a row is 21 bytes. The
    // three channels follow different formulas, so swapped channels show as well.
    image.width = 7;
    image.height = 5;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.rgb.insert(image.rgb.end(),
                             {uint8_t(x * 37), uint8_t(y * 61), uint8_t((x * 13) ^ (y * 91))});
    const fs::path path = dir_ / "small.png";
    std::string error;
    ASSERT_TRUE(write_png(path.string(), image.width, image.height, image.rgb, error)) << error;
    DecodedPng png;
    decode_png(read_file(path), png);
    // An ASSERT inside decode_png leaves only that function, so without this check the test would
    // go on with a half-filled image.
    if (HasFatalFailure()) return;
    EXPECT_EQ(png.width, 7);
    EXPECT_EQ(png.height, 5);
    EXPECT_EQ(png.image.rgb, image.rgb);
}

TEST_F(HostRenderMachine, PngOfGraphicsModeShowsTheDacColours) {
    set_video_mode(MODE_VGA_256);
    machine.vga[100 * SCREEN_WIDTH + 200] = 5;
    set_dac_entry(5, 63, 0, 32);
    const fs::path path = dir_ / "graphics.png";
    std::string error;
    // The picture's kind follows the machine's current mode: 320x200 here, 640x400 in the text
    // mode test.
    ASSERT_TRUE(dump_png(path.string(), error)) << error;
    DecodedPng png;
    decode_png(read_file(path), png);
    if (HasFatalFailure()) return;
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 200);
    EXPECT_EQ(pixel(png.image, 200, 100), (Rgb{255, 0, 130}));
    EXPECT_EQ(pixel(png.image, 201, 100), BLACK);
}

TEST_F(HostRenderMachine, WriteFailuresAreOneLineNamingTheFile) {
    const std::string path = (dir_ / "no-such-directory" / "out").string();
    std::string error;
    EXPECT_FALSE(write_png(path + ".png", 1, 1, {1, 2, 3}, error));
    EXPECT_EQ(error, "cannot write " + path + ".png: No such file or directory");
    // Cleared between calls so that a message left by the previous one cannot satisfy the next
    // check.
    error.clear();
    EXPECT_FALSE(dump_text(path + ".txt", error));
    EXPECT_EQ(error, "cannot write " + path + ".txt: No such file or directory");
    error.clear();
    EXPECT_FALSE(dump_screen(path + ".vga", error));
    EXPECT_EQ(error, "cannot write " + path + ".vga: No such file or directory");
    error.clear();
    EXPECT_FALSE(dump_png(path + ".png", error));
    // For this call the wording is left open; the message must just stay on one line and contain
    // the path.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_NE(error.find(path + ".png"), std::string::npos) << error;
}

TEST_F(HostRenderMachine, ScreenDumpIsTheFrameBuffer) {
    set_video_mode(MODE_VGA_256);
    // The i / 320 term makes each row start 2241, or 193 modulo 256, above the one before. As 193
    // is odd, the first bytes of 200 rows all differ, so a shifted or repeated row is detected.
    for (size_t i = 0; i < machine.vga.size(); ++i) machine.vga[i] = uint8_t(i * 7 + i / 320);
    const fs::path path = dir_ / "screen.vga";
    std::string error;
    ASSERT_TRUE(dump_screen(path.string(), error)) << error;
    EXPECT_EQ(read_file(path), Bytes(machine.vga.begin(), machine.vga.end()));
}

// --- text mode -------------------------------------------------------------

// Every pixel of one cell: the glyph's set bits in fg, clear bits in bg.
void expect_cell(const RgbFrame& image, int row, int column, const Glyph& glyph, Rgb fg, Rgb bg,
                 const std::string& what) {
    // Counts mismatches so that a wholly wrong cell reports its first three pixels instead of all
    // 128. The counter advances only on a mismatch, because && skips it otherwise.
    int wrong = 0;
    for (int line = 0; line < 16; ++line)
        for (int x = 0; x < 8; ++x) {
            // The highest bit is the leftmost pixel: a row of 0xC0 sets x = 0 and x = 1.
            const Rgb expected = (glyph[size_t(line)] & (0x80 >> x)) ? fg : bg;
            const Rgb got = pixel(image, column * 8 + x, row * 16 + line);
            if (got != expected && wrong++ < 3)
                ADD_FAILURE() << what << ": line " << line << " x " << x << " is "
                              << ::testing::PrintToString(got) << ", not "
                              << ::testing::PrintToString(expected);
        }
}

TEST_F(HostRenderMachine, SystemFontHasTheCp437Shapes) {
    const ConsoleFont& font = system_font();
    if (HasFailure()) return;
    const Glyph blank{};
    Glyph full;
    full.fill(0xFF);
    EXPECT_EQ(font_glyph(font, 0xDB), full);  // █
    EXPECT_EQ(font_glyph(font, ' '), blank);
    EXPECT_EQ(font_glyph(font, 0x00), blank);
    EXPECT_EQ(font_glyph(font, 0xFF), blank);
    const Glyph& horizontal = font_glyph(font, 0xC4);  // ─: one full row, the rest empty
    int full_rows = 0, empty_rows = 0;
    for (uint8_t row : horizontal) full_rows += row == 0xFF, empty_rows += row == 0;
    EXPECT_GE(full_rows, 1);
    // Full and empty rows together must make 16, which rules out a row that is partly drawn; a gap
    // there would break horizontal lines between cells.
    EXPECT_EQ(full_rows + empty_rows, 16);
    const Glyph& vertical = font_glyph(font, 0xB3);  // │: the same stroke on every row
    for (uint8_t row : vertical) EXPECT_EQ(row, vertical[0]);
    EXPECT_NE(vertical[0], 0);
    EXPECT_NE(font_glyph(font, 'A'), font_glyph(font, 'B'));
    EXPECT_NE(font_glyph(font, 'A'), blank);
}

TEST_F(HostRenderMachine, TextCellsUseTheAttributeColours) {
    const ConsoleFont& font = system_font();
    if (HasFailure()) return;
    // A visible cursor would add underline pixels to its cell and could upset the blank cells
    // checked below.
    hide_cursor();
    // The low four bits select the foreground and bits 4 to 6 the background. 0x7B is colour 11 on
    // 7, and 0xF1 is colour 1 on 7, not on 15.
    const struct {
        uint8_t attribute;
        Rgb fg, bg;
    } cases[] = {
        {0x1E, YELLOW, BLUE},
        {0x4F, WHITE, RED},
        {0x7B, LIGHT_CYAN, LIGHT_GREY},
        {0x06, BROWN, BLACK},
        {0xF1, BLUE, LIGHT_GREY},  // bit 7 blinks, it is no background intensity
    };
    for (size_t i = 0; i < std::size(cases); ++i) put_cell(2, int(i), 'A', cases[i].attribute);
    RgbFrame image;
    render_text(font, BlinkPhase{}, image);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    const Glyph& a = font_glyph(font, 'A');
    for (size_t i = 0; i < std::size(cases); ++i)
        expect_cell(image, 2, int(i), a, cases[i].fg, cases[i].bg,
                    "attribute " + std::to_string(cases[i].attribute));
    // With an empty glyph every pixel is expected in the background colour, so the foreground
    // passed here has no effect on the check.
    expect_cell(image, 0, 0, Glyph{}, LIGHT_GREY, BLACK, "a blank cell");
    expect_cell(image, 24, 79, Glyph{}, LIGHT_GREY, BLACK, "the last cell");
}

TEST_F(HostRenderMachine, BlinkOffPhaseHidesOnlyBlinkingCharacters) {
    const ConsoleFont& font = system_font();
    if (HasFailure()) return;
    hide_cursor();
    put_cell(5, 10, 'A', 0x9E);  // blinking yellow on blue
    put_cell(5, 11, 'A', 0x1E);
    const Glyph& a = font_glyph(font, 'A');
    RgbFrame image;
    render_text(font, BlinkPhase{.characters_visible = false, .cursor_visible = true}, image);
    // In the off phase the character vanishes but its background stays, so the cell is solid blue
    // and not black.
    expect_cell(image, 5, 10, Glyph{}, YELLOW, BLUE, "blinking, off phase");
    expect_cell(image, 5, 11, a, YELLOW, BLUE, "steady, off phase");
    // Rendering into the same image again must replace the earlier frame completely, bringing the
    // hidden character back.
    render_text(font, BlinkPhase{.characters_visible = true, .cursor_visible = true}, image);
    expect_cell(image, 5, 10, a, YELLOW, BLUE, "blinking, on phase");
}

TEST_F(HostRenderMachine, CursorIsAnUnderlineInTheForeground) {
    const ConsoleFont& font = system_font();
    if (HasFailure()) return;
    put_cell(7, 20, 'A', 0x1E);
    set_cursor_position(7, 20);
    // A copy, because the next lines draw the expected underline into it; the shared font must
    // stay unchanged for other tests.
    Glyph underlined = font_glyph(font, 'A');
    ASSERT_NE(underlined[14], 0xFF);  // else the underline would not show
    underlined[14] = underlined[15] = 0xFF;
    // The underline needs both the machine's cursor to be on and the blink phase to show it;
    // switching off either one leaves the plain glyph.
    const struct {
        bool machine_cursor, phase;
        bool underline;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        machine.cursor_visible = c.machine_cursor;
        RgbFrame image;
        render_text(font, BlinkPhase{.characters_visible = true, .cursor_visible = c.phase}, image);
        expect_cell(image, 7, 20, c.underline ? underlined : font_glyph(font, 'A'), YELLOW, BLUE,
                    "cursor " + std::to_string(c.machine_cursor) + " phase " +
                        std::to_string(c.phase));
        expect_cell(image, 7, 21, Glyph{}, LIGHT_GREY, BLACK, "the cell after the cursor");
    }
}

TEST_F(HostRenderMachine, PngOfTextModeShowsBlinkingTextAndCursor) {
    // The returned font is not needed yet; the call stops the test early, with a clear message,
    // when the system font cannot be loaded.
    system_font();
    if (HasFailure()) return;
    put_cell(0, 0, 0xDB, 0x9E);  // a blinking full block
    set_cursor_position(3, 4);
    const fs::path path = dir_ / "text.png";
    std::string error;
    ASSERT_TRUE(dump_png(path.string(), error)) << error;
    DecodedPng png;
    decode_png(read_file(path), png);
    if (HasFatalFailure()) return;
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 400);
    Glyph full;
    full.fill(0xFF);
    // A dump to a file shows the on phase: the character with blink bit 7 set is drawn, and so is
    // the cursor below.
    expect_cell(png.image, 0, 0, full, YELLOW, BLUE, "blinking block");
    Glyph cursor{};
    cursor[14] = cursor[15] = 0xFF;
    expect_cell(png.image, 3, 4, cursor, LIGHT_GREY, BLACK, "cursor");
}

// --- fonts -----------------------------------------------------------------

TEST_F(HostRenderMachine, Psf2GlyphsComeThroughTheUnicodeTable) {
    // 70 glyphs: fewer than 256, so some codes have neither a table entry
    // nor a glyph of their own index.
    std::vector<std::string> table(70);
    table[10] = "╔";
    table[11] = "A";                   // 'A' is not at index 0x41 in this font
    table[12] = "?\xE2\x80\xBD";       // '?' and U+203D
    // The literal is split after \xFE because a hex escape takes every hex digit that follows, and
    // e is one.
    table[13] = "\xFE" "e\xCC\x81";    // only a sequence: e + combining acute is no é
    const fs::path path = dir_ / "fixture.psfu";
    write_file(path, psf2(70, table));
    ConsoleFont font;
    std::string error;
    ASSERT_TRUE(load_console_font(path.string(), font, error)) << error;
    EXPECT_EQ(font.glyphs.size(), 70u);
    // The lookup order is the table, then the glyph of the code's own index, then '?'. With 70
    // glyphs, 'B' (66) has a glyph of its own index, while 0x82 (130) and 0xFF (255) do not and
    // end at glyph 12.
    const struct {
        uint8_t code;
        size_t glyph;
    } cases[] = {
        {0xC9, 10},  // through the table
        {'A', 11},   // the table wins over the index
        {'B', 0x42}, // no entry: the glyph of its own index
        {'?', 12},
        {0x82, 12},  // é: no entry, no glyph 0x82, so '?'
        {0xFF, 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(font_glyph(font, c.code), glyph_of_index(c.glyph)) << "code " << int(c.code);
}

TEST_F(HostRenderMachine, GzippedPsf1LoadsWithItsTable) {
    std::vector<std::vector<uint16_t>> table(256);
    table[200] = {0x2554, 0x250F};   // ╔ and a look-alike
    // 0xFFFE starts a sequence in PSF1. A loader that skipped the marker alone would give 'A' to
    // glyph 201 instead of 202.
    table[201] = {0xFFFE, 0x0041};   // a sequence only: no 'A' here
    table[202] = {0x0041};
    const fs::path path = dir_ / "fixture.psf.gz";
    write_gzip(path, psf1(table));
    ConsoleFont font;
    std::string error;
    ASSERT_TRUE(load_console_font(path.string(), font, error)) << error;
    EXPECT_EQ(font.glyphs.size(), 256u);
    EXPECT_EQ(font_glyph(font, 0xC9), glyph_of_index(200));
    EXPECT_EQ(font_glyph(font, 'A'), glyph_of_index(202));
    EXPECT_EQ(font_glyph(font, 'B'), glyph_of_index('B'));
    // Also without a table entry, but this font has 256 glyphs, so 0x82 finds the glyph of its own
    // index and '?' is not needed.
    EXPECT_EQ(font_glyph(font, 0x82), glyph_of_index(0x82));
}

TEST_F(HostRenderMachine, BadFontFilesGiveErrorsNamingTheFile) {
    Bytes good = psf1({});
    // Every glyph gets one entry, 20 00 FF FF, so cutting the last three bytes ends the file in
    // the middle of a table value.
    Bytes good_table = psf1(std::vector<std::vector<uint16_t>>(256, {0x20}));
    Bytes huge_count = psf2(4, {});
    // 0xFFFFFFFF glyphs of 16 bytes do not fit a 32-bit product, so a size check that wrapped
    // around would not compare the true size with the file.
    huge_count[16] = huge_count[17] = huge_count[18] = huge_count[19] = 0xFF;
    Bytes huge_header = psf2(4, {});
    // Byte 11 is the top byte of the header size, which turns 32 into 0x7F000020, far beyond the
    // end of the file.
    huge_header[11] = 0x7F;
    std::vector<std::string> bad_utf8(4, "a");
    bad_utf8[2] = "\xC3";  // a lead byte, then the entry's end
    Bytes gz_whole;
    {
        // The compressed file is written and read back to get its bytes; half of them serve as the
        // damaged gzip case.
        const fs::path whole = dir_ / "whole.gz";
        write_gzip(whole, good);
        gz_whole = read_file(whole);
    }
    const struct {
        std::string name;
        Bytes data;
        std::string message;  // what follows the path
    } cases[] = {
        {"empty", {}, ": not a PSF console font"},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, ": not a PSF console font"},
        {"cut-glyphs", Bytes(good.begin(), good.begin() + 1000), ": truncated font file"},
        {"cut-table", Bytes(good_table.begin(), good_table.end() - 3), ": truncated font file"},
        {"psf2-cut-header", Bytes(huge_count.begin(), huge_count.begin() + 20),
         ": truncated font file"},
        {"psf2-huge-count", huge_count, ": truncated font file"},
        {"psf2-huge-header", huge_header, ": truncated font file"},
        {"psf2-8x8", psf2(256, {}, 8, 8), ": glyphs are 8x8, an 8x16 font is needed"},
        {"psf2-9x16", psf2(256, {}, 9, 16), ": glyphs are 9x16, an 8x16 font is needed"},
        {"psf1-8x14", psf1({}, 14), ": glyphs are 8x14, an 8x16 font is needed"},
        {"psf2-bad-utf8", psf2(4, bad_utf8), ": damaged Unicode table"},
        {"cut-gzip", Bytes(gz_whole.begin(), gz_whole.begin() + long(gz_whole.size() / 2)),
         ": truncated compressed file"},
    };
    for (const auto& c : cases) {
        const fs::path path = dir_ / c.name;
        // The names carry no extension, so the compressed case has to be recognised by its
        // content.
        write_file(path, c.data);
        ConsoleFont font;
        std::string error;
        EXPECT_FALSE(load_console_font(path.string(), font, error)) << c.name;
        EXPECT_NE(error.find(path.string()), std::string::npos) << c.name << ": " << error;
        // The path and the ending are fixed, while the words before the path are left open.
        EXPECT_TRUE(error.ends_with(c.message)) << c.name << ": " << error;
    }
    const fs::path missing = dir_ / "missing.psf.gz";
    ConsoleFont font;
    std::string error;
    EXPECT_FALSE(load_console_font(missing.string(), font, error));
    EXPECT_EQ(error, "cannot open " + missing.string() + ": No such file or directory");
}

}  // namespace

namespace {

// The help screen's boxes and the symbols below 0x20 must be drawn as a VGA
// draws them, not as the fallbacks of a font without them.
TEST(HostRenderDefaultFont, DrawsEveryCodePage437Character) {
    ConsoleFont font;
    std::string error;
    ASSERT_TRUE(load_default_console_font(font, error)) << error;
    // Collects all codes without an exact glyph, so one failure lists the whole set instead of
    // stopping at the first.
    std::string missing;
    for (int code = 0; code < 256; ++code)
        if (!font.cp437_exact[static_cast<size_t>(code)]) missing.append(" ").append(std::to_string(code));
    EXPECT_EQ(missing, "");
    // A double-line corner is not the single-line one.
    EXPECT_NE(font_glyph(font, 0xC9), font_glyph(font, 0xDA));
}

}  // namespace
