// SPDX-License-Identifier: MIT
// Typed text in the program's characters: whether a person types a name in
// the window (SDL's UTF-8 text input) or on the page (the browser's keys),
// a script types it (`line`, `keys`, `typed`) or the library tool is given
// it, the same code page 437 bytes are stored, one a character, and a
// character code page 437 lacks is never stored as part of one.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/live/key_translation.h"
#include "host/render/cp437.h"
#include "host/start/script.h"
#include "host/web/browser_keys.h"
#include "tools/name_characters.h"

namespace {

// The character bytes of the keystrokes that the window gives for `utf8`,
// typed one character a key press.
std::string window_bytes(const std::string& utf8) {
    std::string bytes;
    KeyboardTranslator keyboard;
    for (size_t at = 0; at < utf8.size();) {
        size_t length = 0;
        next_utf8_code_point(utf8, at, length);
        if (length == 0) length = 1;
        for (uint16_t keystroke : keyboard.text(utf8.substr(at, length).c_str()))
            bytes.push_back(static_cast<char>(keystroke & 0xFF));
        at += length;
    }
    return bytes;
}

// The same on the page: a key press a character, on a key the US layout
// has no such character on, as a German ä, ö or ü key is.
std::string page_bytes(const std::string& utf8) {
    std::string bytes;
    BrowserKeyboard keyboard;
    for (size_t at = 0; at < utf8.size();) {
        size_t length = 0;
        next_utf8_code_point(utf8, at, length);
        if (length == 0) length = 1;
        BrowserKeyEvent event{"Quote", utf8.substr(at, length)};
        for (uint16_t keystroke : keyboard.key_down(event).keystrokes)
            bytes.push_back(static_cast<char>(keystroke & 0xFF));
        keyboard.key_up(event);
        at += length;
    }
    return bytes;
}

// The line a script's `line` item types; empty with the error when refused.
std::string script_line(const std::string& utf8, std::string& error) {
    std::vector<ScriptItem> items;
    error.clear();
    if (!parse_script("line " + utf8 + "\n", items, error)) return "";
    return items.at(0).text;
}

std::string script_keys(const std::string& utf8, std::string& error) {
    std::vector<ScriptItem> items;
    error.clear();
    if (!parse_script("keys " + utf8 + "\n", items, error)) return "";
    std::string bytes;
    for (const ScriptItem& item : items) bytes.push_back(static_cast<char>(item.keystroke & 0xFF));
    return bytes;
}

struct TypedCase {
    const char* what;
    std::string utf8;
    std::string cp437;        // what every host stores
    std::string refused;      // the character a script and the tool refuse; empty when none
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.what; }

class TypedText : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedText, IsTheSameCodePage437InEveryHostAndTheTool) {
    const TypedCase& c = GetParam();
    // A character code page 437 lacks is a key that types nothing.
    EXPECT_EQ(window_bytes(c.utf8), c.cp437);
    EXPECT_EQ(page_bytes(c.utf8), c.cp437);
    std::string error;
    const std::string line = script_line(c.utf8, error);
    std::string stored;
    std::string why;
    const bool tool_took = utf8_to_cp437(c.utf8, stored, why);
    if (c.refused.empty()) {
        EXPECT_EQ(line, c.cp437) << error;
        EXPECT_EQ(script_keys(c.utf8, error), c.cp437) << error;
        EXPECT_TRUE(tool_took) << why;
        EXPECT_EQ(stored, c.cp437);
    } else {
        EXPECT_EQ(line, "");
        EXPECT_NE(error.find("script line 1: \"" + c.refused + "\""), std::string::npos) << error;
        EXPECT_EQ(script_keys(c.utf8, error), "");
        EXPECT_NE(error.find(c.refused), std::string::npos) << error;
        EXPECT_FALSE(tool_took);
        EXPECT_NE(why.find(c.refused), std::string::npos) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedText,
    ::testing::Values(
        TypedCase{"German", "Gleiter-\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "Gleiter-\x84\x94\x81\xE1", ""},
        TypedCase{"French", "Zo\xC3\xAB \xC3\xA0 c\xC3\xB4t\xC3\xA9", "Zo\x89 \x85 c\x93t\x82", ""},
        TypedCase{"Spanish", "\xC2\xBF" "Ca\xC3\xB1" "a?", "\xA8" "Ca\xA4" "a?", ""},
        TypedCase{"Greek and signs", "\xCE\xA3\xC2\xB1\xE2\x89\xA5\xC2\xBD", "\xE4\xF1\xF2\xAB", ""},
        TypedCase{"box drawing", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "\xC9\xCD\xBB", ""},
        TypedCase{"glyphs of control codes", "\xE2\x98\xBA\xE2\x99\xA5\xE2\x8C\x82", "\x01\x03\x7F", ""},
        TypedCase{"a no-break space", "a\xC2\xA0" "b", "a\xFF" "b", ""},
        TypedCase{"a euro sign", "5\xE2\x82\xAC", "5", "\xE2\x82\xAC"},
        TypedCase{"a Chinese character", "\xE5\x90\x8D", "", "\xE5\x90\x8D"},
        TypedCase{"an emoji", "ok\xF0\x9F\x98\x80", "ok", "\xF0\x9F\x98\x80"},
        TypedCase{"a capital sharp s", "\xE1\xBA\x9E", "", "\xE1\xBA\x9E"}),
    [](const ::testing::TestParamInfo<TypedCase>& case_info) {
        std::string name;
        for (const char* c = case_info.param.what; *c != 0; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Every character code page 437 shows is the one byte that shows it, in
// each host and in the tool, so a name typed anywhere lists the same.
TEST(TypedTextBytes, EveryCharacterTheScreensShowIsItsOwnByteEverywhere) {
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        std::string utf8;
        append_utf8(utf8, cp437_to_unicode(static_cast<uint8_t>(code)));
        const std::string byte(1, static_cast<char>(code));
        EXPECT_EQ(window_bytes(utf8), byte);
        EXPECT_EQ(page_bytes(utf8), byte);
        std::string error;
        EXPECT_EQ(script_line(utf8, error), byte) << error;
        std::string stored;
        std::string why;
        EXPECT_TRUE(utf8_to_cp437(utf8, stored, why)) << why;
        EXPECT_EQ(stored, byte);
    }
}

// A script's bytes that are no UTF-8 are refused, never stored as a part
// of a character; ASCII control keys stay the console's keys.
TEST(TypedTextBytes, AScriptLineOfBytesThatAreNoUtf8IsRefused) {
    std::string error;
    EXPECT_EQ(script_line("Gleiter-\xC3", error), "");
    EXPECT_EQ(error, "script line 1: the byte \\xC3 is not UTF-8");
    EXPECT_EQ(script_line("\x84", error), "");
    EXPECT_EQ(error, "script line 1: the byte \\x84 is not UTF-8");
    EXPECT_EQ(script_line("\xC3\xA4\x1A", error), "\x84\x1A") << error;
    std::vector<ScriptItem> items;
    ASSERT_TRUE(parse_script("key \xC3\xBC\ntyped \xC3\xA9\n", items, error)) << error;
    EXPECT_EQ(items.at(0).keystroke, 0x0081);
    EXPECT_EQ(items.at(1).keystroke, 0x0082);
    EXPECT_FALSE(parse_script("key \xE2\x82\xAC\n", items, error));
    EXPECT_NE(error.find("U+20AC"), std::string::npos) << error;
}

// What the recorder writes of a line given whole reads back as that line.
TEST(TypedTextBytes, AScriptWritesTheLineItReadsBack) {
    for (int code = 1; code < 256; ++code) {
        const std::string line = "a" + std::string(1, static_cast<char>(code)) + "b";
        if (code == '\n' || code == '\r') continue;
        std::vector<ScriptItem> items;
        std::string error;
        ASSERT_TRUE(parse_script("line " + script_text(line) + "\n", items, error)) << code << ": " << error;
        EXPECT_EQ(items.at(0).text, line) << code;
    }
}

}  // namespace
