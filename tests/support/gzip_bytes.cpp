// SPDX-License-Identifier: MIT
#include "tests/support/gzip_bytes.h"

#include <zlib.h>

#include <stdexcept>

// Compresses a text in memory into one gzip member with a single deflate call, throwing when zlib
// reports failure.
std::string gzip_of(const std::string& text) {
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflated data.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound gives the worst-case size, so one Z_FINISH call has room to end the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Frees zlib's state before the status check, which may throw.
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return out;
}
