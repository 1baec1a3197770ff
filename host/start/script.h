// SPDX-License-Identifier: MIT
// The input script of a scripted run or a replay: one item a line, '#'
// starts a comment. The headless host plays scripts, the window replays
// recordings, and a recording of the window writes one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ItemKind {
    Key, Line, Eof, Mouse, Wait, Ticks, Dump,
    Typed,      // keystroke: one key into the console line being read
    Polls,      // exactly a: key tests that find nothing
    Clock,      // a: the next reading of the millisecond clock
    Time,       // a: the calendar time from now on
    Speed,      // a: the window's passes per second (0: no limit); a pace, not input
    At,         // a: milliseconds into the session of the next item; a pace, not input
    Arguments,  // text: the program's arguments; a setting of the run
    NoMouse,    // no mouse driver; a setting of the run
};

struct ScriptItem {
    ItemKind kind;
    int line_number;        // in the script file, for messages
    uint16_t keystroke;     // Key, Typed: scan code * 256 + character code
    std::string text;       // Line: the typed text, in code page 437; Dump: the file; Arguments: the words
    std::string dump_kind;  // Dump: text, png or screen
    int64_t a;              // Mouse: dx; Wait, Polls: polls; Ticks: the count; Clock, At: ms; Time: seconds; Speed
    int64_t b;              // Mouse: dy
};

// Reads a script; false with a message naming the line on any error.
bool parse_script(const std::string& source, std::vector<ScriptItem>& items, std::string& error);
// A script or recording is read whole, so it is held to a size that one of
// hours of typing stays far below.
constexpr size_t LARGEST_SCRIPT_BYTES = 16u << 20;
bool load_script(const std::string& path, std::vector<ScriptItem>& items, std::string& error);

// What an item says, for messages ("key (keystroke 0x011B)", "line HELLO").
std::string describe_item(const ScriptItem& item);

// The settings of the run that a script's first lines name.
struct ScriptSettings {
    bool names_arguments = false;
    std::vector<std::string> arguments;
    bool no_mouse = false;
};
ScriptSettings script_settings(const std::vector<ScriptItem>& items);
// What a host's main() does with them: the script's arguments where the
// command line gave none, and no mouse where the script says so.
void apply_script_settings(const std::vector<ScriptItem>& items, std::vector<std::string>& arguments, bool& mouse);

// Typed text as a script writes it: code page 437 in UTF-8, ASCII as itself;
// what a `line` item reads back.
std::string script_text(const std::string& cp437);

// Pace items tell the window how fast to replay; they are no input.
bool is_pace_item(const ScriptItem& item);
