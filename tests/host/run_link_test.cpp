// SPDX-License-Identifier: MIT
// A recording as a page address: base64url of the deflated text, which the
// page inflates back to the same recording; recordings the page cannot
// play and links too long are refused in one line.
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "host/headless/run_link.h"

namespace {

// Undoes base64url independently of the code under test. Six bits enter per character and a byte
// leaves once eight are held: for "Zg", 25 and 32 make 1632 with 12 bits held, and 1632 >> 4 is
// 102, an 'f'. The four bits left over are padding and are dropped.
std::string from_base64url(const std::string& text) {
    std::string bytes;
    uint32_t bits = 0;
    int held = 0;
    for (char character : text) {
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        const size_t value = alphabet.find(character);
        EXPECT_NE(value, std::string::npos) << character;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return bytes;
}

// Size goes in as the buffer's room and comes back as the text's length, so a text over 1 MiB
// fails here. uncompress() wants a zlib stream with header and checksum, not bare deflate data.
std::string inflate_text(const std::string& packed) {
    std::vector<Bytef> buffer(1 << 20);
    uLongf size = static_cast<uLongf>(buffer.size());
    EXPECT_EQ(uncompress(buffer.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                         static_cast<uLong>(packed.size())),
              Z_OK);
    return std::string(reinterpret_cast<const char*>(buffer.data()), size);
}

const std::string RECORDING =
    "# ostrl115 recording\narguments /R 1\nspeed 70\ntime 1735732800\nclock 118\npolls 31\nat 812\nkey p\n"
    "polls 0\nat 900\nkey S\ntyped F2\ntyped N\ntyped Return\n";

TEST(RunLink, Base64urlIsTheAlphabetOfAddressesWithoutPadding) {
    // RFC 4648's vectors, with - and _ for + and /.
    EXPECT_EQ(base64url(""), "");
    EXPECT_EQ(base64url("f"), "Zg");
    EXPECT_EQ(base64url("fo"), "Zm8");
    EXPECT_EQ(base64url("foo"), "Zm9v");
    EXPECT_EQ(base64url("foobar"), "Zm9vYmFy");
    // These 24 bits split into 62, 63, 62, 63, the two values whose characters differ from plain
    // base64, which would give "+/+/".
    EXPECT_EQ(base64url("\xfb\xff\xbf"), "-_-_");
}

TEST(RunLink, PointsAtThePageAndCarriesTheRecordingWhole) {
    for (const std::string site : {"index.html", "https://example.org/life/", "https://example.org/life/#field=x"}) {
        std::string link, error;
        ASSERT_TRUE(make_run_link(RECORDING, site, link, error)) << error;
        // A fragment already in the site is replaced, not extended; without a '#', find() gives
        // npos and substr() keeps the whole address. The 5 below is the length of "#run=".
        const std::string page = site.substr(0, site.find('#'));
        ASSERT_EQ(link.compare(0, page.size() + 5, page + "#run="), 0) << link;
        EXPECT_EQ(inflate_text(from_base64url(link.substr(page.size() + 5))), RECORDING);
    }
}

TEST(RunLink, RefusesWhatThePageCannotPlay) {
    struct Case {
        const char* name;
        std::string text;
        const char* said;
    };
    // Must stay a valid script, so that only its length is refused. Each round's "at" value alone
    // holds 32 random bits: 12000 of them are 48000 bytes, or 64000 characters in base64url, twice
    // the limit.
    std::string long_recording = "speed 70\n";
    std::mt19937 random(39);
    // Keys at moments no deflate can foresee.
    for (int i = 0; i < 12000; ++i)
        long_recording += "polls " + std::to_string(random() % 100000) + "\nat " + std::to_string(random()) + "\nkey p\n";
    const std::vector<Case> cases = {
        {"no script", "this is no recording\n", "script line 1: cannot read 'this is no recording'"},
        {"a dump", "key p\ndump screen end.bin\n", "script line 2: 'dump screen end.bin' writes a file"},
        {"too long", long_recording, "more than the 32000"},
    };
    for (const Case& c : cases) {
        std::string link, error;
        EXPECT_FALSE(make_run_link(c.text, "index.html", link, error)) << c.name;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
        // A refusal must leave no half-made link behind for a caller to print.
        EXPECT_TRUE(link.empty()) << c.name;
    }
}

}  // namespace
