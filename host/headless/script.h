// The input script of a headless run: one item a line, '#' starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ItemKind { Key, Line, Eof, Mouse, Wait, Ticks, Dump };

struct ScriptItem {
    ItemKind kind;
    int line_number;     // in the script file, for messages
    uint16_t keystroke;  // Key: scan code * 256 + character code
    std::string text;    // Line: the typed text; Dump: the file
    std::string dump_kind;  // Dump: text, png or screen
    int32_t a;           // Mouse: dx; Wait: polls; Ticks: the count
    int32_t b;           // Mouse: dy
};

// Reads a script; false with a message naming the line on any error.
bool parse_script(const std::string& source, std::vector<ScriptItem>& items, std::string& error);
bool load_script(const std::string& path, std::vector<ScriptItem>& items, std::string& error);

// What an item says, for messages ("key Esc", "line HELLO").
std::string describe_item(const ScriptItem& item);
