// The pattern files of the Life world: RLE (.rle), plaintext (.cells) and
// Life 1.06 (.lif, .life), read into cells and written out as RLE.
#pragma once

#include <cstdint>
#include <string>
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

// By the file's extension. False with one line in error, such as
// "glider.rle:3:7: unexpected character 'q'" or
// "big.rle: 400 x 10 does not fit the 320 x 200 field", or a rule other than Life.
bool read_pattern_file(const std::string& path, Pattern& pattern, std::string& error);
bool parse_rle(const std::string& text, const std::string& source, Pattern& pattern, std::string& error);
bool parse_plaintext(const std::string& text, const std::string& source, Pattern& pattern, std::string& error);
bool parse_life106(const std::string& text, const std::string& source, Pattern& pattern, std::string& error);

// A whole field (64000 cell bytes, non-zero is live) as RLE of the 320 x 200
// helical ring: rule B3/S23:T320,200+1 and #CXRLE Pos=-160,-100.
std::string field_to_rle(const std::vector<uint8_t>& field, const std::string& name);
