// SPDX-License-Identifier: MIT
#include "host/headless/run_link.h"

#include <zlib.h>

#include <vector>

#include "host/start/script.h"

std::string base64url(const std::string& bytes) {
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    uint32_t bits = 0;
    int held = 0;
    for (unsigned char byte : bytes) {
        bits = (bits << 8) | byte;
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += ALPHABET[(bits >> held) & 63];
        }
    }
    if (held > 0) text += ALPHABET[(bits << (6 - held)) & 63];
    return text;
}

namespace {

// The zlib format at the best compression, as the page's CompressionStream
// ("deflate") reads and writes it.
bool deflate_text(const std::string& text, std::string& packed) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> buffer(size);
    if (compress2(buffer.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return false;
    packed.assign(reinterpret_cast<const char*>(buffer.data()), size);
    return true;
}

}  // namespace

bool make_run_link(const std::string& text, const std::string& site, std::string& link, std::string& error) {
    std::vector<ScriptItem> items;
    if (!parse_script(text, items, error)) return false;
    // A page writes no dump files: such an item would stop its replay.
    for (const ScriptItem& item : items)
        if (item.kind == ItemKind::Dump) {
            error = "script line " + std::to_string(item.line_number) + ": '" + describe_item(item) +
                    "' writes a file, which a page that plays a link cannot";
            return false;
        }
    std::string packed;
    if (!deflate_text(text, packed)) {
        error = "the recording could not be compressed";
        return false;
    }
    // A link points at the page itself, whatever fragment the address had.
    link = site.substr(0, site.find('#')) + "#run=" + base64url(packed);
    if (link.size() <= LONGEST_RUN_LINK) return true;
    error = "the link would be " + std::to_string(link.size()) + " characters, more than the " +
            std::to_string(LONGEST_RUN_LINK) +
            " a run link may have (what forum posts and chat messages keep whole); a shorter recording fits";
    link.clear();
    return false;
}
