// SPDX-License-Identifier: MIT
#include "host/start/script.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "host/render/cp437.h"
#include "host/render/whole_file.h"
#include "host/start/key_names.h"

namespace {

// Reads script source into a list of ScriptItem values and turns items back into text for
// messages. load_script fetches the file and passes it to parse_script, which goes line by line:
// `keys` and `line` are handled there from the untrimmed text, and the rest loses its comment and
// goes to parse_item. Text is held in code page 437 once typed_text has converted it, and
// script_text leads back to UTF-8. Settings must stand before other items; script_settings and
// apply_script_settings pick them out of the finished list.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is ten. The whole word must be
// used up, and value keeps its old content on failure.
bool parse_integer(const std::string& word, int64_t& value, int64_t lowest = INT32_MIN,
                   int64_t highest = INT32_MAX) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(word.c_str(), &end, 0);
    if (errno != 0 || *end != 0 || parsed < lowest || parsed > highest) return false;
    value = parsed;
    return true;
}

std::string at_line(int number, const std::string& message) {
    return "script line " + std::to_string(number) + ": " + message;
}

// Text that a script types, read as UTF-8, in the program's characters:
// ASCII as itself (the console takes its control keys too, Ctrl+Z alone
// ending the input), every other character as the byte of code page 437
// that shows it. False with a message when a character has no such byte
// or the bytes are no UTF-8: a name stored cut inside a character, or as
// bytes the screens show as something else, is no name the author typed.
bool typed_text(const std::string& utf8, int number, std::string& cp437, std::string& error) {
    // On failure cp437 still holds the characters converted so far, so callers use it only after
    // true.
    cp437.clear();
    for (size_t at = 0; at < utf8.size();) {
        size_t length = 0;
        const char32_t code_point = next_utf8_code_point(utf8, at, length);
        // A length of 0 is the decoder's sign of bad UTF-8; without this return the loop would
        // never advance.
        if (length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "\\x%02X", static_cast<uint8_t>(utf8[at]));
            error = at_line(number, std::string("the byte ") + byte + " is not UTF-8");
            return false;
        }
        const std::optional<uint8_t> character =
            code_point < 0x80 ? std::optional<uint8_t>(static_cast<uint8_t>(code_point)) : unicode_to_cp437(code_point);
        if (!character) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(code_point));
            error = at_line(number, "\"" + utf8.substr(at, length) + "\" (" + code +
                                        ") is no character of the program's (code page 437)");
            return false;
        }
        cp437.push_back(static_cast<char>(*character));
        at += length;
    }
    return true;
}

bool has_non_ascii(const std::string& text) {
    // Where char is signed, the byte 0x84 is -124 and would never reach 0x80 without the cast.
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0x80) return true;
    return false;
}

// A key name, or one character typed as text ("ä" is 0x84).
bool key_for_word(const std::string& word, int number, uint16_t& keystroke, std::string& error) {
    // Failure comes in two forms: typed_text leaves a message, while an unknown name or a word of
    // several characters leaves error empty, and parse_item then writes "unknown key" itself.
    if (!has_non_ascii(word)) return keystroke_for_name(word, keystroke);
    std::string character;
    if (!typed_text(word, number, character, error)) return false;
    if (character.size() != 1) return false;
    keystroke = keystroke_for_character(static_cast<uint8_t>(character[0]));
    return true;
}

// One item from a line that is not blank; false with a message.
bool parse_item(const std::string& line, int number, ScriptItem& item, std::string& error) {
    // The line arrives trimmed, so it begins with its verb. With no blank in it, substr takes the
    // whole line as the verb.
    const size_t space = line.find_first_of(" \t");
    const std::string verb = line.substr(0, space);
    // `keys` and `line` keep their text as written, inner blanks included.
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    std::istringstream words(rest);
    std::string first, second, extra;
    // Three words are enough to notice a surplus one, as no item read by words takes more than
    // two.
    words >> first >> second >> extra;
    // Key is the kind to start with, so the `key` and `keystroke` branches leave it as it is.
    item = ScriptItem{ItemKind::Key, number, 0, "", "", 0, 0};
    const bool one_word = !first.empty() && second.empty();
    if (verb == "key") {
        std::string why;
        if (first.empty() || !second.empty() || !key_for_word(first, number, item.keystroke, why)) {
            error = why.empty() ? at_line(number, "unknown key '" + trim(rest) + "'") : why;
            return false;
        }
        return true;
    }
    if (verb == "typed") {
        // A name, or the keystroke exactly as the BIOS gives it.
        item.kind = ItemKind::Typed;
        // Only a word starting with 0x is tried as a code, so "7" is looked up as a key name. The
        // code passes through item.a, which is set back to 0 afterwards.
        const bool code = first.rfind("0x", 0) == 0 && parse_integer(first, item.a, 0, 0xFFFF);
        if (code) item.keystroke = static_cast<uint16_t>(item.a);
        item.a = 0;
        std::string why;
        if (one_word && (code || key_for_word(first, number, item.keystroke, why))) return true;
        error = why.empty() ? at_line(number, "unknown key '" + trim(rest) + "'") : why;
        return false;
    }
    // A bare `line` comes here and types an empty line; parse_script has already taken the form
    // with a blank after the verb.
    if (verb == "line") {
        item.kind = ItemKind::Line;
        return typed_text(rest, number, item.text, error);
    }
    if (verb == "eof" && first.empty()) {
        item.kind = ItemKind::Eof;
        return true;
    }
    // Both movements may be negative, and the default 32-bit range lets ScriptPlayer::feed_mouse
    // cast them without loss.
    if (verb == "mouse" && extra.empty() && parse_integer(first, item.a) && parse_integer(second, item.b)) {
        item.kind = ItemKind::Mouse;
        return true;
    }
    // Negative counts are refused because the player uses a negative waits_left_ to mean that no
    // wait has begun.
    if (verb == "wait" && second.empty() && parse_integer(first, item.a) && item.a >= 0) {
        item.kind = ItemKind::Wait;
        return true;
    }
    if (verb == "ticks" && second.empty() && parse_integer(first, item.a)) {
        item.kind = ItemKind::Ticks;
        return true;
    }
    // Decimal works too: 283 and 0x011B give the same item, which plays exactly as one from `key`.
    if (verb == "keystroke" && one_word && parse_integer(first, item.a, 0, 0xFFFF)) {
        item.keystroke = static_cast<uint16_t>(item.a);
        item.a = 0;
        return true;
    }
    if (verb == "polls" && one_word && parse_integer(first, item.a, 0, INT64_MAX)) {
        item.kind = ItemKind::Polls;
        return true;
    }
    // The limit is that of the 32-bit clock reading to which the player casts the value.
    if (verb == "clock" && one_word && parse_integer(first, item.a, 0, UINT32_MAX)) {
        item.kind = ItemKind::Clock;
        return true;
    }
    if (verb == "time" && one_word && parse_integer(first, item.a, INT64_MIN, INT64_MAX)) {
        item.kind = ItemKind::Time;
        return true;
    }
    if (verb == "at" && one_word && parse_integer(first, item.a, 0, INT64_MAX)) {
        item.kind = ItemKind::At;
        return true;
    }
    // Numbers start at 1, so the stored 0 comes only from "max" and describe_item can turn it back
    // into that word.
    if (verb == "speed" && one_word && (first == "max" || parse_integer(first, item.a, 1, 1000000))) {
        item.kind = ItemKind::Speed;
        if (first == "max") item.a = 0;
        return true;
    }
    if (verb == "arguments") {
        item.kind = ItemKind::Arguments;
        item.text = trim(rest);
        return true;
    }
    if (verb == "no-mouse" && first.empty()) {
        item.kind = ItemKind::NoMouse;
        return true;
    }
    // The kind must be checked here, since the player's write_dump treats whatever is not text or
    // png as a screen dump. The file name is one word and cannot contain blanks.
    if (verb == "dump" && extra.empty() && !second.empty() &&
        (first == "text" || first == "png" || first == "screen")) {
        item.kind = ItemKind::Dump;
        item.dump_kind = first;
        item.text = second;
        return true;
    }
    // A known verb with wrong operands also ends here, because each branch tests both together.
    error = at_line(number, "cannot read '" + line + "'");
    return false;
}

bool is_setting(const ScriptItem& item) {
    return item.kind == ItemKind::Arguments || item.kind == ItemKind::NoMouse;
}

}  // namespace

// Items are added behind those already in the list, and a list that is not empty on entry allows
// no settings. After an error the items of the earlier lines remain.
bool parse_script(const std::string& source, std::vector<ScriptItem>& items, std::string& error) {
    std::istringstream lines(source);
    std::string raw;
    int number = 0;
    // The settings of the run come first, so that a reader of the script
    // sees at once what it runs.
    bool settings_allowed = items.empty();
    while (std::getline(lines, raw)) {
        ++number;
        // Only the one carriage return of a CR LF line end goes; blanks before it belong to a
        // typed line.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // A typed line keeps every character, '#' and blanks at its end
        // included (a line of blanks too).
        const std::string written = raw.substr(raw.find_first_not_of(" \t"));
        // `keys` is tested on the trimmed line but `line` on the one with its end intact. So
        // "line" followed by three blanks types two blanks, while "keys" followed only by blanks
        // is refused by parse_item.
        const bool is_keys = line.compare(0, 5, "keys ") == 0;
        const bool is_line = written.compare(0, 5, "line ") == 0;
        // Both branches leave by continue and never reach the update at the loop's end, so the
        // settings are closed here.
        if (is_keys || is_line) settings_allowed = false;
        if (is_keys) {
            std::string typed;
            // The text is cut from raw to keep blanks at its end: "  keys ab " is found at 2, cut
            // at 7, and gives three Key items for a, b and the blank.
            if (!typed_text(raw.substr(raw.find("keys ") + 5), number, typed, error)) return false;
            for (char character : typed)
                items.push_back({ItemKind::Key, number,
                                 keystroke_for_character(static_cast<uint8_t>(character)), "", "", 0, 0});
            continue;
        }
        if (is_line) {
            std::string typed;
            if (!typed_text(written.substr(5), number, typed, error)) return false;
            items.push_back({ItemKind::Line, number, 0, typed, "", 0, 0});
            continue;
        }
        // The comment is cut before the words are read, so `key #` loses its key and fails, while
        // `keys #` types the character.
        const std::string content = trim(line.substr(0, line.find('#')));
        ScriptItem item;
        if (!parse_item(content, number, item, error)) return false;
        if (is_setting(item) && !settings_allowed) {
            error = at_line(number, "'" + content + "' belongs before every item that is not a setting");
            return false;
        }
        // Once false this stays false, so a setting after the first other item is an error.
        settings_allowed = settings_allowed && is_setting(item);
        items.push_back(item);
    }
    return true;
}

bool load_script(const std::string& path, std::vector<ScriptItem>& items, std::string& error) {
    std::string source;
    if (!read_whole_file(path, LARGEST_SCRIPT_BYTES, source, error)) {
        // The reader's own message is in error and becomes the tail of the new one.
        error = "cannot read script " + path + ": " + error;
        return false;
    }
    return parse_script(source, items, error);
}

// Keys are shown by their code, as the item does not keep the name or verb it was written with.
std::string describe_item(const ScriptItem& item) {
    switch (item.kind) {
    case ItemKind::Key: {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", item.keystroke);
        return std::string("key (keystroke ") + code + ")";
    }
    case ItemKind::Typed: {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", item.keystroke);
        return std::string("typed (keystroke ") + code + ")";
    }
    // Only typed lines are stored in code page 437 and need converting; dump paths and arguments
    // keep the script's own bytes.
    case ItemKind::Line: return "line " + script_text(item.text);
    case ItemKind::Eof: return "eof";
    case ItemKind::Mouse: return "mouse " + std::to_string(item.a) + " " + std::to_string(item.b);
    case ItemKind::Wait: return "wait " + std::to_string(item.a);
    case ItemKind::Ticks: return "ticks " + std::to_string(item.a);
    case ItemKind::Dump: return "dump " + item.dump_kind + " " + item.text;
    case ItemKind::Polls: return "polls " + std::to_string(item.a);
    case ItemKind::Clock: return "clock " + std::to_string(item.a);
    case ItemKind::Time: return "time " + std::to_string(item.a);
    case ItemKind::Speed: return item.a == 0 ? "speed max" : "speed " + std::to_string(item.a);
    case ItemKind::At: return "at " + std::to_string(item.a);
    case ItemKind::Arguments: return "arguments " + item.text;
    case ItemKind::NoMouse: return "no-mouse";
    }
    return "";
}

// A later `arguments` line replaces an earlier one: "A B" and then "C" leaves just C. Words split
// at blanks, without quoting. names_arguments tells an empty `arguments` line from none at all.
ScriptSettings script_settings(const std::vector<ScriptItem>& items) {
    ScriptSettings settings;
    for (const ScriptItem& item : items) {
        if (item.kind == ItemKind::NoMouse) settings.no_mouse = true;
        if (item.kind != ItemKind::Arguments) continue;
        settings.names_arguments = true;
        settings.arguments.clear();
        std::istringstream words(item.text);
        for (std::string word; words >> word;) settings.arguments.push_back(word);
    }
    return settings;
}

// Arguments from the command line win as a whole and are not merged with the script's. The mouse
// can only be switched off here, so --no-mouse holds whatever the script says.
void apply_script_settings(const std::vector<ScriptItem>& items, std::vector<std::string>& arguments, bool& mouse) {
    const ScriptSettings settings = script_settings(items);
    if (settings.names_arguments && arguments.empty()) arguments = settings.arguments;
    if (settings.no_mouse) mouse = false;
}

// The byte 0x84 becomes "ä", two bytes in UTF-8, which typed_text reads back as 0x84.
std::string script_text(const std::string& cp437) {
    std::string utf8;
    for (char c : cp437) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) utf8.push_back(c);
        else append_utf8(utf8, cp437_to_unicode(byte));
    }
    return utf8;
}

// ScriptPlayer::next_item steps over these items and hands them to on_pace if it is set, so they
// never answer a read.
bool is_pace_item(const ScriptItem& item) { return item.kind == ItemKind::Speed || item.kind == ItemKind::At; }
