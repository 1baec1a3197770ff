// SPDX-License-Identifier: MIT
#include "host/render/font_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

// gzread passes a file that is not compressed through unchanged.
bool read_font_file(const std::string& path, std::vector<uint8_t>& data, std::string& error) {
    // gzopen can fail for lack of memory without setting errno, so a stale value would give the
    // wrong reason.
    errno = 0;
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path + ": " + (errno != 0 ? std::strerror(errno) : "out of memory");
        return false;
    }
    data.clear();
    uint8_t chunk[65536];
    int got;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0) {
        data.insert(data.end(), chunk, chunk + got);
        // Tested after each chunk on the uncompressed size, so a small file that unpacks to a huge
        // one is stopped as well.
        if (data.size() > MAX_FONT_FILE) {
            gzclose(file);
            error = path + ": too large for a console font";
            return false;
        }
    }
    int code = Z_OK;
    // A file cut short can end the loop with 0 rather than -1, so the stream's state is asked too.
    const char* message = gzerror(file, &code);
    if (got < 0 || code != Z_OK) {
        error = "cannot read " + path + ": " +
                (code == Z_ERRNO ? std::strerror(errno)
                 : code == Z_BUF_ERROR ? "truncated compressed file"
                                       : message);
        // Closed only now, because message belongs to the open file.
        gzclose(file);
        return false;
    }
    gzclose(file);
    return true;
}
