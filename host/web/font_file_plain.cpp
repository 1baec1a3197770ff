// SPDX-License-Identifier: MIT
// The page has no zlib: its data file holds the console fonts already
// uncompressed, at the paths the other hosts read them from.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/render/font_file.h"

bool read_font_file(const std::string& path, std::vector<uint8_t>& data, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (data.size() > MAX_FONT_FILE) {
        error = path + ": too large for a console font";
        return false;
    }
    if (data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
        error = path + ": compressed, and this build reads only uncompressed fonts";
        return false;
    }
    return true;
}
