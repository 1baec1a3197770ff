// SPDX-License-Identifier: MIT
// The pattern files of the Life world: RLE (.rle), plaintext (.cells),
// Life 1.05 and Life 1.06 (.lif, .life), macrocell (.mc), each of them also
// compressed (.gz), and the apgcodes that name the objects of the public
// census, read into cells; the field written out as RLE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr int FIELD_WIDTH = 320;
constexpr int FIELD_HEIGHT = 200;

struct Pattern {
    std::string name;  // from the #N line (RLE) or !Name: line (plaintext); may be empty
    int width = 0;     // the bounding box of the live cells
    int height = 0;
    std::vector<std::pair<int, int>> cells;  // live (x, y), relative to the box's top left
    // An RLE file of this very field (rule B3/S23:T320,200+1 with a #CXRLE
    // Pos line) says where its cells are: the box's top left on the field.
    bool on_field = false;
    int field_x = 0;
    int field_y = 0;
};

// Each reader refuses with one line in error, such as
// "glider.rle:3:7: unexpected character 'q'",
// "big.rle: 400 x 10 does not fit the 320 x 200 field", a rule other than
// Life, a file with no live cells, or an RLE file cut short.
bool parse_rle(const std::string& text, const std::string& source, Pattern& pattern, std::string& error);
bool parse_plaintext(const std::string& text, const std::string& source, Pattern& pattern, std::string& error);
bool parse_life105(const std::string& text, const std::string& source, Pattern& pattern, std::string& error);
bool parse_life106(const std::string& text, const std::string& source, Pattern& pattern, std::string& error);
// A still life, oscillator or spaceship by its apgcode: "xs4_33", "xp2_7",
// "xq4_153" (the code alone, without "apgcode:").
bool parse_apgcode(const std::string& code, const std::string& source, Pattern& pattern, std::string& error);
// Macrocell (.mc), the quadtree that golly writes for large and long-lived
// patterns: "[M2]", #R, #G and comment lines, then the nodes, leaves of
// 8 x 8 cells and nodes of four earlier nodes, the last one the root. Only
// two-state (Life) trees are read.
bool parse_macrocell(const std::string& text, const std::string& source, Pattern& pattern, std::string& error);

// Whether a reader's error says that the pattern is larger than the field,
// rather than that the file is wrong.
bool is_too_large_error(const std::string& error);

enum class PatternFormat { UNKNOWN, RLE, PLAINTEXT, LIFE_105, LIFE_106, MACROCELL };
// What the first line that is not blank says the text is: "#Life 1.05",
// "#Life 1.06", "[M2]", an RLE header or RLE's # lines, plaintext's ! lines
// or rows of cells; UNKNOWN when it says nothing.
PatternFormat format_by_first_line(std::string_view text);
// .rle, .cells, .lif and .life (Life 1.06, unless the first line says 1.05),
// .mc, and each of them with .gz after it.
PatternFormat format_by_extension(const std::string& path);
// In the format the first line names, else in `otherwise`; refused as not a
// pattern file when neither names one. A file's content outweighs its name.
bool parse_pattern(const std::string& text, const std::string& source, PatternFormat otherwise, Pattern& pattern,
                   std::string& error);
// A file's bytes, inflated first when they are gzip's (whatever the file's
// name), then read by parse_pattern; at most `most_inflated` bytes are inflated.
bool parse_pattern_bytes(const std::string& bytes, const std::string& source, PatternFormat otherwise,
                         Pattern& pattern, std::string& error, size_t most_inflated);
// A file read by parse_pattern_bytes, its extension the format when the
// first line names none.
bool read_pattern_file(const std::string& path, Pattern& pattern, std::string& error);

// A whole field (64000 cell bytes, non-zero is live) as RLE of the 320 x 200
// helical ring: rule B3/S23:T320,200+1 and #CXRLE Pos=-160,-100.
std::string field_to_rle(const std::vector<uint8_t>& field, const std::string& name);
