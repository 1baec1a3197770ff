// SPDX-License-Identifier: MIT
// The web page's gzip_text: the page is built without zlib (emscripten's
// zlib is a port it would download), so a dropped file of gzip data is
// refused there in one line; the tool itself reads it (gzip_text.cpp).
#include "tools/gzip_text.h"

bool is_gzip(std::string_view bytes) { return bytes.starts_with("\x1F\x8B"); }

bool inflate_gzip(std::string_view, size_t, const std::string& source, std::string& text, std::string& error) {
    text.clear();
    error = source + ": compressed with gzip, which the page does not read (ostrl115-lib import does)";
    return false;
}
