// SPDX-License-Identifier: MIT
#include "tools/pattern_sources.h"

#include <filesystem>
#include <istream>
#include <iterator>

// Sends a source string to the reader that fits it and derives a name from the same string. Both
// functions tell an apgcode by its prefix and standard input by an exact "-"; whatever is left is
// a file path.
std::string fallback_name(const std::string& source) {
    if (source == STANDARD_INPUT_SOURCE) return "stdin";
    if (source.starts_with(APGCODE_PREFIX)) return source.substr(std::string(APGCODE_PREFIX).size());
    return std::filesystem::path(source).stem().string();
}

bool read_pattern_source(const std::string& source, std::istream& standard_input, Pattern& pattern,
                         std::string& error) {
    // The code goes in without its prefix, and the whole string goes along as the source.
    if (source.starts_with(APGCODE_PREFIX))
        return parse_apgcode(source.substr(std::string(APGCODE_PREFIX).size()), source, pattern, error);
    if (source != STANDARD_INPUT_SOURCE) return read_pattern_file(source, pattern, error);
    // Pasted text names no format: its first line does, else it is RLE.
    const std::string text((std::istreambuf_iterator<char>(standard_input)), std::istreambuf_iterator<char>());
    if (standard_input.bad()) {
        error = "standard input: cannot be read";
        return false;
    }
    return parse_pattern(text, "standard input", PatternFormat::RLE, pattern, error);
}
