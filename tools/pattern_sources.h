// SPDX-License-Identifier: MIT
// What `import` takes a pattern from: a pattern file, standard input ("-")
// or an apgcode ("apgcode:xq4_153").
#pragma once

#include <iosfwd>
#include <string>

#include "tools/pattern_formats.h"

constexpr const char* STANDARD_INPUT_SOURCE = "-";
constexpr const char* APGCODE_PREFIX = "apgcode:";

// False with one line in error, as the readers give it.
bool read_pattern_source(const std::string& source, std::istream& standard_input, Pattern& pattern,
                         std::string& error);
// The name of an image of that source when the pattern names none: the
// file name without its extension, "stdin", or the code.
std::string fallback_name(const std::string& source);
