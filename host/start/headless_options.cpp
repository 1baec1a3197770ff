// SPDX-License-Identifier: MIT
#include "host/start/headless_options.h"

#include "host/start/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Turns the command line into run settings. parse_headless_options gives split_host_options two
// callbacks, one for bare flags and one for options with a value, and both write straight into the
// caller's HeadlessOptions. Numbers go through strict parsers that take a whole word or nothing.
// Rules that join two options are checked after the split, so their order on the command line does
// not matter.
const char* const HEADLESS_USAGE =
    "usage: ostrl115-headless [host options] [--] [program arguments]\n"
    "  --script FILE        the input script\n"
    "  --dump-text FILE     at the end of the run: the text screen as UTF-8\n"
    "  --dump-png FILE      at the end: the screen as PNG\n"
    "  --dump-screen FILE   at the end: the 64000 bytes of the VGA frame buffer\n"
    "  --dump-text-memory FILE  at the end: the 4000 bytes of text memory\n"
    "  --gif FILE           every picture of the run as an animated GIF, timed by\n"
    "                       the passes at 70 a second (or a recording's speed and\n"
    "                       stamps), at most 50 frames a second\n"
    "  --gif-seconds N      the capture ends after N seconds of it (default 1800)\n"
    "  --dos-memory BYTES   conventional memory free for the program's blocks\n"
    "  --no-mouse           no mouse driver\n"
    "  --time SECONDS       the calendar time the program sees\n"
    "  --clock MS           a virtual clock: each reading advances MS\n"
    "  --ticks N            the BIOS tick count at start\n"
    "  --library DIR        the library in DIR\n"
    "  --link RECORDING     print the page's address that plays the recording (#run=...),\n"
    "                       and run nothing\n"
    "  --site URL           the page's address in that link (default: index.html)\n"
    "  --help               this text and where the library is\n"
    "  --version            the version, in one line\n";

namespace {

// The first character must be a digit because strtoull alone would skip blanks and take "-1" as a
// huge wrapped number. The base is 10, so "010" is ten and "0x10" stops at the x and fails. On
// false, value may already be overwritten.
bool parse_unsigned(const char* text, unsigned long long limit, unsigned long long& value) {
    if (*text < '0' || *text > '9') return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == 0 && value <= limit;
}

// A minus sign is accepted here. An empty text needs its own test, as strtoll then stops at the
// terminator and *end alone would pass it.
bool parse_signed(const char* text, long long& value) {
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *text != 0 && *end == 0;
}

}  // namespace

// A false return can leave options partly filled from the arguments before the bad one.
bool parse_headless_options(int argc, char** argv, HeadlessOptions& options,
                            std::vector<std::string>& program_arguments, std::string& error) {
    const auto flag = [&](const std::string& option) {
        if (option == "--no-mouse") options.mouse = false;
        else if (option == "--help") options.help = true;
        else if (option == "--version") options.version = true;
        else return false;
        return true;
    };
    // A known name with a bad value fails its own condition, matches no later name and falls to
    // the last return false, just like an unknown name. With --library, choose_library runs during
    // the parsing and supplies its own error.
    const auto valued = [&](const std::string& option, const std::string& text) {
        const char* value = text.c_str();
        unsigned long long number = 0;
        long long signed_number = 0;
        if (option == "--script") options.script_path = text;
        else if (option == "--dump-text") options.dump_text_path = text;
        else if (option == "--dump-png") options.dump_png_path = text;
        else if (option == "--dump-screen") options.dump_screen_path = text;
        else if (option == "--dump-text-memory") options.dump_text_memory_path = text;
        else if (option == "--gif" && !text.empty()) options.gif_path = text;
        else if (option == "--gif-seconds" && parse_unsigned(value, 0xFFFFFFFFull, number) && number > 0)
            options.gif_limits.milliseconds = number * 1000;
        else if (option == "--dos-memory" && parse_unsigned(value, 0xFFFFFFFFull, number))
            options.dos_memory = static_cast<uint32_t>(number);
        else if (option == "--clock" && parse_unsigned(value, 0xFFFFFFFFull, number))
            options.clock_step_ms = static_cast<uint32_t>(number);
        else if (option == "--ticks" && parse_unsigned(value, 0xFFFFFFFFull, number))
            options.ticks = static_cast<uint32_t>(number);
        else if (option == "--time" && parse_signed(value, signed_number))
            options.calendar_time = signed_number;
        else if (option == "--link" && !text.empty()) options.link_path = text;
        else if (option == "--site" && !text.empty()) options.link_site = text;
        else if (option == "--library")
            return choose_library(text, error);
        else
            return false;
        return true;
    };
    // The list names the options that take a value and must match the names tested in valued; a
    // new one goes into both.
    if (!split_host_options(argc, argv, "ostrl115-headless",
                            {"--script", "--dump-text", "--dump-png", "--dump-screen", "--dump-text-memory",
                             "--dos-memory", "--clock", "--ticks", "--time", "--library", "--gif", "--gif-seconds",
                             "--link", "--site"},
                            flag, valued, program_arguments, error))
        return false;
    if (!options.link_site.empty() && options.link_path.empty()) {
        error = "--site names the page of a --link, and no --link was given";
        return false;
    }
    return true;
}
