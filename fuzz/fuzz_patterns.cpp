// SPDX-License-Identifier: MIT
// The pattern readers of the library tool: the first byte chooses RLE,
// plaintext, Life 1.06, Life 1.05, an apgcode or the choice of reader by
// the first line, the rest is the file (or the code).
//
// Beyond not faulting: a pattern that is read fits the field, its cells lie
// in its box, in reading order, each once, and the box is theirs. One that
// the tool can place where it would import it also survives the way back:
// the field exported as RLE reads back as the same cells at the same place
// under the same name (its control characters shown as '?').
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/field_images.h"
#include "tools/pattern_formats.h"

namespace {

using Reader = bool (*)(const std::string&, const std::string&, Pattern&, std::string&);
bool parse_by_first_line(const std::string& text, const std::string& source, Pattern& pattern, std::string& error) {
    return parse_pattern(text, source, PatternFormat::RLE, pattern, error);
}
// The first three keep the choice bytes of the seeds written before the others.
constexpr Reader READERS[] = {parse_rle, parse_plaintext, parse_life106, parse_life105, parse_apgcode,
                              parse_by_first_line};
const char* const SOURCES[] = {"fuzz.rle", "fuzz.cells", "fuzz.lif", "fuzz-105.lif", "apgcode:fuzz", "fuzz"};
constexpr size_t READER_COUNT = sizeof READERS / sizeof READERS[0];

void check_pattern(const Pattern& pattern) {
    FUZZ_CHECK(pattern.width >= 0 && pattern.width <= FIELD_WIDTH);
    FUZZ_CHECK(pattern.height >= 0 && pattern.height <= FIELD_HEIGHT);
    FUZZ_CHECK(pattern.cells.empty() == (pattern.width == 0 && pattern.height == 0));
    int right = -1;
    int bottom = -1;
    bool left_edge = false;
    bool top_edge = false;
    for (size_t i = 0; i < pattern.cells.size(); ++i) {
        const auto [x, y] = pattern.cells[i];
        FUZZ_CHECK(x >= 0 && x < pattern.width && y >= 0 && y < pattern.height);
        if (i > 0) {
            const auto [px, py] = pattern.cells[i - 1];
            FUZZ_CHECK(py < y || (py == y && px < x));
        }
        right = std::max(right, x);
        bottom = std::max(bottom, y);
        left_edge = left_edge || x == 0;
        top_edge = top_edge || y == 0;
    }
    if (!pattern.cells.empty())
        FUZZ_CHECK(left_edge && top_edge && right == pattern.width - 1 && bottom == pattern.height - 1);
}

void check_way_back(const Pattern& pattern) {
    int x = 0;
    int y = 0;
    default_position(pattern, x, y);
    Field field;
    std::string error;
    if (!place_pattern(pattern, x, y, field, error)) return;
    const std::string exported = field_to_rle(field, pattern.name);
    Pattern back;
    FUZZ_CHECK(parse_rle(exported, "exported.rle", back, error));
    std::string shown = pattern.name;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    FUZZ_CHECK(back.name == shown);
    FUZZ_CHECK(back.cells == pattern.cells);
    if (pattern.cells.empty()) return;
    FUZZ_CHECK(back.on_field && back.field_x == x && back.field_y == y);
    FUZZ_CHECK(back.width == pattern.width && back.height == pattern.height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t choice = data[0] % READER_COUNT;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Pattern pattern;
    std::string error;
    if (!READERS[choice](text, SOURCES[choice], pattern, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    check_pattern(pattern);
    check_way_back(pattern);
    return 0;
}
