// SPDX-License-Identifier: MIT
#include "tools/pattern_sources.h"

#include <cstdio>
#include <filesystem>
#include <istream>
#include <iterator>
#include <string_view>

#include "tools/gzip_text.h"
#include "tools/pattern_cells.h"

namespace {

// The code of "apgcode:CODE", without the blanks and line end that a
// pasted code brings along.
std::string apgcode_of(const std::string& source) {
    return std::string(trim(std::string_view(source).substr(std::string(APGCODE_PREFIX).size())));
}

}  // namespace

std::string fallback_name(const std::string& source) {
    if (source == STANDARD_INPUT_SOURCE) return "stdin";
    if (source.starts_with(APGCODE_PREFIX)) return apgcode_of(source);
    // "glider.rle.gz" is "glider": gzip is known by its bytes, and the
    // extension before it named the format.
    std::filesystem::path name = std::filesystem::path(source).filename();
    if (lowercase(name.extension().string()) == ".gz") name = name.stem();
    return name.stem().string();
}

bool read_pattern_source(const std::string& source, std::istream& standard_input, Pattern& pattern,
                         std::string& error) {
    if (source.starts_with(APGCODE_PREFIX)) {
        // Messages are one line: a code's own line ends are shown as bytes.
        const std::string code = apgcode_of(source);
        std::string shown = APGCODE_PREFIX;
        for (char c : code) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            shown += static_cast<unsigned char>(c) < 32 ? std::string(hex) : std::string(1, c);
        }
        return parse_apgcode(code, shown, pattern, error);
    }
    if (source != STANDARD_INPUT_SOURCE) return read_pattern_file(source, pattern, error);
    // Pasted text names no format: its first line does, else it is RLE.
    const std::string text((std::istreambuf_iterator<char>(standard_input)), std::istreambuf_iterator<char>());
    if (standard_input.bad()) {
        error = "standard input: cannot be read";
        return false;
    }
    return parse_pattern_bytes(text, "standard input", PatternFormat::RLE, pattern, error, MOST_INFLATED_BYTES);
}
