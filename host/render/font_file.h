// SPDX-License-Identifier: MIT
// Reading a console font file whole. Debian ships the fonts gzipped; a
// build without zlib (the web page) reads them as plain files instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Far above any console font (65536 glyphs of 8x16 with a full table is
// about 1.5 MiB); a bigger file is not one, and must not fill memory.
constexpr size_t MAX_FONT_FILE = 8u << 20;

// The file's bytes, uncompressed; false with a one-line message naming it.
bool read_font_file(const std::string& path, std::vector<uint8_t>& data, std::string& error);
