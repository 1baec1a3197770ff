// SPDX-License-Identifier: MIT
// ostrl115-icon PATTERN SIZE FILE.png: the build draws the program's icon
// with it, at each size a menu asks for.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/render/png_writer.h"
#include "host/render/printable_text.h"
#include "tools/icon_drawing.h"
#include "tools/pattern_formats.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ostrl115-icon PATTERN SIZE FILE.png\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "ostrl115-icon: a size from 16 to 1024 pixels, not %s\n", printable_text(argv[2]).c_str());
        return 2;
    }
    Pattern pattern;
    std::string error;
    if (!read_pattern_file(argv[1], pattern, error) || !write_png(argv[3], size, size, draw_icon(pattern, size), error)) {
        std::fprintf(stderr, "ostrl115-icon: %s\n", printable_text(error).c_str());
        return 1;
    }
    return 0;
}
