/*
 * Turns the text of an input script into a list of items, and puts an item into words for
 * messages. load_script reads the file whole and hands its text to parse_script, which numbers the
 * lines, drops blank ones and comments, and builds the items of `keys` and `line` itself, because
 * their text must stay as typed. Other lines go to parse_item, which checks the verb and its
 * arguments. Items are appended to the caller's vector, and reading stops at the first bad line,
 * so after a failure the items before it are still there.
 */
#include "host/headless/script.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/headless/key_names.h"

namespace {

// A text of nothing but blanks gives an empty string.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool parse_integer(const std::string& word, int32_t& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8.
    const long parsed = std::strtol(word.c_str(), &end, 0);
    // A long can be wider than 32 bits, so the range is tested before the cast. The value is left
    // alone on failure.
    if (*end != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

std::string at_line(int number, const std::string& message) {
    return "script line " + std::to_string(number) + ": " + message;
}

// One item from a line that is not blank; false with a message.
bool parse_item(const std::string& line, int number, ScriptItem& item, std::string& error) {
    // The line comes trimmed, so the first blank ends the verb. Without a blank the whole line is
    // the verb and the rest is empty.
    const size_t space = line.find_first_of(" \t");
    const std::string verb = line.substr(0, space);
    // `keys` and `line` keep their text as written, inner blanks included.
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    std::istringstream words(rest);
    std::string first, second, extra;
    // Words that are missing stay empty, so the emptiness tests below count the arguments: "mouse
    // 3 -2" fills first and second and leaves extra empty.
    words >> first >> second >> extra;
    item = ScriptItem{ItemKind::Key, number, 0, "", "", 0, 0};
    if (verb == "key") {
        if (first.empty() || !second.empty() || !keystroke_for_name(first, item.keystroke)) {
            error = at_line(number, "unknown key '" + trim(rest) + "'");
            return false;
        }
        return true;
    }
    // A bare `line` gets here, as parse_script handles a verb followed by a space itself. It
    // stands for an empty typed line.
    if (verb == "line") {
        item.kind = ItemKind::Line;
        item.text = rest;
        return true;
    }
    // An `eof` with an argument does not match and ends in the error at the bottom, as do the
    // other verbs with a wrong count of arguments.
    if (verb == "eof" && first.empty()) {
        item.kind = ItemKind::Eof;
        return true;
    }
    // item.a may be set already when the second number fails. That does no harm, because the
    // caller drops the item on an error.
    if (verb == "mouse" && extra.empty() && parse_integer(first, item.a) && parse_integer(second, item.b)) {
        item.kind = ItemKind::Mouse;
        return true;
    }
    // A negative count is refused. The sign is tested last, once parse_integer has filled item.a.
    if (verb == "wait" && second.empty() && parse_integer(first, item.a) && item.a >= 0) {
        item.kind = ItemKind::Wait;
        return true;
    }
    if (verb == "ticks" && second.empty() && parse_integer(first, item.a)) {
        item.kind = ItemKind::Ticks;
        return true;
    }
    // The file name is a single word: a path with a blank in it fills extra and is refused.
    if (verb == "dump" && extra.empty() && !second.empty() &&
        (first == "text" || first == "png" || first == "screen")) {
        item.kind = ItemKind::Dump;
        item.dump_kind = first;
        item.text = second;
        return true;
    }
    error = at_line(number, "cannot read '" + line + "'");
    return false;
}

}  // namespace

bool parse_script(const std::string& source, std::vector<ScriptItem>& items, std::string& error) {
    std::istringstream lines(source);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // A typed line keeps every character, '#' included.
        const bool is_text = line.compare(0, 5, "line ") == 0 || line.compare(0, 5, "keys ") == 0;
        // "wait 5 # pause" is cut to "wait 5" before it is parsed. Without a '#' the whole line is
        // kept.
        const std::string content = is_text ? line : trim(line.substr(0, line.find('#')));
        if (content.compare(0, 5, "keys ") == 0) {
            // The text is taken from the raw line, so blanks at its end are typed too: "keys ab "
            // gives three Key items with one line number. The cast keeps bytes above 127 from
            // turning negative where char is signed.
            for (char character : raw.substr(raw.find("keys ") + 5))
                items.push_back({ItemKind::Key, number,
                                 keystroke_for_character(static_cast<uint8_t>(character)), "", "", 0, 0});
            continue;
        }
        if (content.compare(0, 5, "line ") == 0) {
            // Just the one space after the verb is dropped; further blanks belong to the typed
            // text.
            items.push_back({ItemKind::Line, number, 0, raw.substr(raw.find("line ") + 5), "", 0, 0});
            continue;
        }
        ScriptItem item;
        if (!parse_item(content, number, item, error)) return false;
        items.push_back(item);
    }
    return true;
}

bool load_script(const std::string& path, std::vector<ScriptItem>& items, std::string& error) {
    // Binary mode hands over the bytes unchanged; parse_script takes off the '\r' of a CR LF line
    // end itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read script " + path;
        return false;
    }
    std::ostringstream source;
    source << file.rdbuf();
    return parse_script(source.str(), items, error);
}

// A key is shown by its code, since the item does not keep the name it was written with: scan code
// 1 with character 27 reads "0x011B".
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
    }
    return "";
}
