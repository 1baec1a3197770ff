// SPDX-License-Identifier: MIT
#include "tools/gzip_text.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

// Inflates gzip data in memory into a string, 64 KiB of output at a time. The two-byte test for
// gzip also decides, when one member ends, whether another follows. One z_stream serves all
// members, and every way out after its set-up ends it. After a failure `text` may hold part of the
// output, so it counts only on true.
bool is_gzip(std::string_view bytes) { return bytes.starts_with("\x1F\x8B"); }

bool inflate_gzip(std::string_view compressed, size_t most, const std::string& source, std::string& text,
                  std::string& error) {
    text.clear();
    z_stream stream{};
    // 16 + MAX_WBITS: gzip's header and trailer, not zlib's.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        error = source + ": cannot inflate (out of memory)";
        return false;
    }
    constexpr size_t CHUNK = 64 * 1024;
    char out[CHUNK];
    size_t done = 0;  // bytes of `compressed` taken
    int status = Z_OK;
    while (true) {
        // avail_in is a uInt, so longer input is offered in pieces; `done` then moves by what
        // inflate took, not by what was offered.
        const size_t left = std::min<size_t>(compressed.size() - done, UINT_MAX);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data() + done));
        stream.avail_in = static_cast<uInt>(left);
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = CHUNK;
        status = inflate(&stream, Z_NO_FLUSH);
        done += left - stream.avail_in;
        const size_t produced = CHUNK - stream.avail_out;
        // Tested before the append, so `text` never exceeds `most`, all members taken together.
        if (text.size() + produced > most) {
            inflateEnd(&stream);
            const std::string bound = most >= size_t{1} << 20 ? std::to_string(most >> 20) + " MiB"
                                                                : std::to_string(most) + " bytes";
            error = source + ": more than " + bound + " once inflated, far more than a pattern of the field needs";
            return false;
        }
        text.append(out, produced);
        if (status == Z_STREAM_END) {
            // Another member may follow, as gzip writes appended files.
            if (!is_gzip(compressed.substr(done))) break;
            inflateReset(&stream);
            continue;
        }
        if (status == Z_OK) continue;
        // Input that runs out inside a member leaves the next call without bytes: no progress is
        // possible, and Z_BUF_ERROR marks the cut.
        if (status == Z_BUF_ERROR && done == compressed.size()) {
            inflateEnd(&stream);
            error = source + ": the compressed data ends early (is the file cut short?)";
            return false;
        }
        if (status == Z_BUF_ERROR) continue;
        error = source + ": the compressed data is damaged" +
                (stream.msg != nullptr ? std::string(" (") + stream.msg + ")" : std::string());
        inflateEnd(&stream);
        return false;
    }
    inflateEnd(&stream);
    return true;
}
