// SPDX-License-Identifier: MIT
#include "host/start/script.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/start/key_names.h"

namespace {

// Counts '\r' as a blank too; text of blanks alone gives an empty string.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Base 0 accepts 0x10 as 16 and 010 as 8. The default range is that of 32 bits, and callers widen
// or narrow it. value is written only on success.
bool parse_integer(const std::string& word, int64_t& value, int64_t lowest = INT32_MIN,
                   int64_t highest = INT32_MAX) {
    // strtoll would read an empty word as 0 with nothing left over, so it has to be refused here.
    if (word.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older error would spoil a good
    // number.
    errno = 0;
    const long long parsed = std::strtoll(word.c_str(), &end, 0);
    if (errno != 0 || *end != 0 || parsed < lowest || parsed > highest) return false;
    value = parsed;
    return true;
}

std::string at_line(int number, const std::string& message) {
    return "script line " + std::to_string(number) + ": " + message;
}

// One item from a line that is not blank; false with a message.
bool parse_item(const std::string& line, int number, ScriptItem& item, std::string& error) {
    const size_t space = line.find_first_of(" \t");
    const std::string verb = line.substr(0, space);
    // `keys` and `line` keep their text as written, inner blanks included.
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    std::istringstream words(rest);
    std::string first, second, extra;
    // A read that finds no word leaves its string empty, so testing second and extra for emptiness
    // tells how many words there are.
    words >> first >> second >> extra;
    // Starts every item as a Key with zeros, which is why the key and keystroke branches never set
    // the kind.
    item = ScriptItem{ItemKind::Key, number, 0, "", "", 0, 0};
    const bool one_word = !first.empty() && second.empty();
    if (verb == "key") {
        if (first.empty() || !second.empty() || !keystroke_for_name(first, item.keystroke)) {
            error = at_line(number, "unknown key '" + trim(rest) + "'");
            return false;
        }
        return true;
    }
    // parse_script takes "line " and its text itself; a bare `line` arrives here and becomes an
    // empty typed line.
    if (verb == "line") {
        item.kind = ItemKind::Line;
        item.text = rest;
        return true;
    }
    if (verb == "eof" && first.empty()) {
        item.kind = ItemKind::Eof;
        return true;
    }
    if (verb == "mouse" && extra.empty() && parse_integer(first, item.a) && parse_integer(second, item.b)) {
        item.kind = ItemKind::Mouse;
        return true;
    }
    if (verb == "wait" && second.empty() && parse_integer(first, item.a) && item.a >= 0) {
        item.kind = ItemKind::Wait;
        return true;
    }
    if (verb == "ticks" && second.empty() && parse_integer(first, item.a)) {
        item.kind = ItemKind::Ticks;
        return true;
    }
    // The number passes through a for the range check, then a goes back to 0 as in other Key
    // items.
    if (verb == "keystroke" && one_word && parse_integer(first, item.a, 0, 0xFFFF)) {
        item.keystroke = static_cast<uint16_t>(item.a);
        item.a = 0;
        return true;
    }
    if (verb == "polls" && one_word && parse_integer(first, item.a, 0, INT64_MAX)) {
        item.kind = ItemKind::Polls;
        return true;
    }
    // The upper limit is that of the 32-bit millisecond clock.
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
    // "max" is stored as 0, and a written 0 is refused, so 0 in a Speed item can only mean no
    // limit.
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
    // The file name is a single word: one with a blank in it would fill extra and be refused.
    if (verb == "dump" && extra.empty() && !second.empty() &&
        (first == "text" || first == "png" || first == "screen")) {
        item.kind = ItemKind::Dump;
        item.dump_kind = first;
        item.text = second;
        return true;
    }
    // Unknown verbs and known ones with bad or surplus words both end here, because a branch that
    // doesn't fit just falls through.
    error = at_line(number, "cannot read '" + line + "'");
    return false;
}

bool is_setting(const ScriptItem& item) {
    return item.kind == ItemKind::Arguments || item.kind == ItemKind::NoMouse;
}

}  // namespace

// Appends to items, so settings are refused from the start if the list already holds something. On
// an error the items read before the bad line stay in the list.
bool parse_script(const std::string& source, std::vector<ScriptItem>& items, std::string& error) {
    std::istringstream lines(source);
    std::string raw;
    int number = 0;
    // The settings of the run come first, so that a reader of the script
    // sees at once what it runs.
    bool settings_allowed = items.empty();
    while (std::getline(lines, raw)) {
        ++number;
        // Drops the '\r' of a CRLF ending before typed text is taken from raw, or it would be
        // typed as well.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // A typed line keeps every character, '#' and blanks at its end
        // included (a line of blanks too).
        const std::string written = raw.substr(raw.find_first_not_of(" \t"));
        const bool is_keys = line.compare(0, 5, "keys ") == 0;
        // Tested on the text with its end untrimmed, so that `line` followed by blanks alone still
        // counts as typed text.
        const bool is_line = written.compare(0, 5, "line ") == 0;
        if (is_keys || is_line) settings_allowed = false;
        if (is_keys) {
            // Makes one Key item for each character, all with the same line number: `keys ab`
            // gives 0x1E61 and 0x3062.
            for (char character : raw.substr(raw.find("keys ") + 5))
                items.push_back({ItemKind::Key, number,
                                 keystroke_for_character(static_cast<uint8_t>(character)), "", "", 0, 0});
            continue;
        }
        if (is_line) {
            items.push_back({ItemKind::Line, number, 0, written.substr(5), "", 0, 0});
            continue;
        }
        // In all other items '#' cuts off the rest, so a key or file name can't contain it. The
        // content can't be empty here, as lines that start with '#' were skipped.
        const std::string content = trim(line.substr(0, line.find('#')));
        ScriptItem item;
        if (!parse_item(content, number, item, error)) return false;
        if (is_setting(item) && !settings_allowed) {
            error = at_line(number, "'" + content + "' belongs before every item that is not a setting");
            return false;
        }
        // Once false it stays false: a single item that isn't a setting closes the settings for
        // the rest of the script.
        settings_allowed = settings_allowed && is_setting(item);
        items.push_back(item);
    }
    return true;
}

bool load_script(const std::string& path, std::vector<ScriptItem>& items, std::string& error) {
    // Binary mode keeps the bytes as they are on every platform; parse_script deals with the line
    // endings.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read script " + path;
        return false;
    }
    std::ostringstream source;
    source << file.rdbuf();
    return parse_script(source.str(), items, error);
}

// Apart from keys, the wording follows the script's own syntax.
std::string describe_item(const ScriptItem& item) {
    switch (item.kind) {
    case ItemKind::Key: {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", item.keystroke);
        return std::string("key (keystroke ") + code + ")";
    }
    case ItemKind::Line: return "line " + item.text;
    case ItemKind::Eof: return "eof";
    case ItemKind::Mouse: return "mouse " + std::to_string(item.a) + " " + std::to_string(item.b);
    case ItemKind::Wait: return "wait " + std::to_string(item.a);
    case ItemKind::Ticks: return "ticks " + std::to_string(item.a);
    case ItemKind::Dump: return "dump " + item.dump_kind + " " + item.text;
    case ItemKind::Polls: return "polls " + std::to_string(item.a);
    case ItemKind::Clock: return "clock " + std::to_string(item.a);
    case ItemKind::Time: return "time " + std::to_string(item.a);
    // Writes 0 as max, since parse_item doesn't accept `speed 0`.
    case ItemKind::Speed: return item.a == 0 ? "speed max" : "speed " + std::to_string(item.a);
    case ItemKind::At: return "at " + std::to_string(item.a);
    case ItemKind::Arguments: return "arguments " + item.text;
    case ItemKind::NoMouse: return "no-mouse";
    }
    return "";
}

// Goes through all items, and a later `arguments` line replaces an earlier one instead of adding
// to it.
ScriptSettings script_settings(const std::vector<ScriptItem>& items) {
    ScriptSettings settings;
    for (const ScriptItem& item : items) {
        if (item.kind == ItemKind::NoMouse) settings.no_mouse = true;
        if (item.kind != ItemKind::Arguments) continue;
        // Set even if the line has no words, so that empty arguments can be told from none named.
        settings.names_arguments = true;
        settings.arguments.clear();
        std::istringstream words(item.text);
        for (std::string word; words >> word;) settings.arguments.push_back(word);
    }
    return settings;
}

void apply_script_settings(const std::vector<ScriptItem>& items, std::vector<std::string>& arguments, bool& mouse) {
    const ScriptSettings settings = script_settings(items);
    // Arguments from the command line win as a whole; the two lists are never merged.
    if (settings.names_arguments && arguments.empty()) arguments = settings.arguments;
    // A script can only take the mouse away; without the setting the caller's choice stands.
    if (settings.no_mouse) mouse = false;
}

bool is_pace_item(const ScriptItem& item) { return item.kind == ItemKind::Speed || item.kind == ItemKind::At; }
