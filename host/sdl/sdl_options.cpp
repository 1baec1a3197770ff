// SPDX-License-Identifier: MIT
#include "host/sdl/sdl_options.h"

#include <cstdlib>
#include <cstring>

#include "host/start/command_line.h"

// Turns the window host's command line into a WindowOptions and the list of words left for the
// program. parse_window_options hands split_host_options two callbacks, one for options that stand
// alone and one for options with a value; both write into the caller's options as they go, so
// after a failure these may be partly filled. The defaults and ranges in this text are typed by
// hand: a change to the scale limits or to the defaults in WindowOptions has to be repeated here.
const char* const WINDOW_USAGE =
    "usage: ostrl115 [window options] [--] [program arguments]\n"
    "\n"
    "Window options:\n"
    "  --fullscreen       start in full screen\n"
    "  --scale N          a window of 320 x 240 times N (2 to 16; default 3)\n"
    "  --speed N|max      passes per second of the program's loops (default 70, one per\n"
    "                     VGA frame; max: no limit)\n"
    "  --renderer NAME    auto (default: the graphics driver where there is a GPU\n"
    "                     that draws for it), accelerated or software\n"
    "  --no-mouse         no mouse driver\n"
    "  --library DIR      the library in DIR\n"
    "  --record FILE      write the session to FILE as a script that replays it exactly\n"
    "  --replay FILE      play a recording at its pace (or at --speed); a key hands over\n"
    "  -h, --help         this text and where the library is\n"
    "  --version          the version, in one line\n"
    "\n"
    "Window keys (they never reach the program):\n"
    "  Alt+Enter          full screen and back\n"
    "  Ctrl+F12, Ctrl+F11 faster, slower (the title shows the setting)\n"
    "  Ctrl+F5            a PNG screenshot in the library's directory (ostrl115-0001.png, ...)\n"
    "  Ctrl+F9            the end of the recording (the session goes on)\n"
    "Closing the window ends the run.\n";

namespace {

bool parse_scale(const std::string& value, int& scale) {
    // Two digits at most keep atoi from overflowing, and digits only refuse signs and spaces. "03"
    // passes as 3; "17" gets through here, is stored in scale and then fails the range check.
    if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos) return false;
    scale = std::atoi(value.c_str());
    return scale >= SMALLEST_SCALE && scale <= LARGEST_SCALE;
}

bool parse_renderer(const std::string& value, RendererChoice& renderer) {
    if (value == "auto") renderer = RendererChoice::Auto;
    else if (value == "accelerated") renderer = RendererChoice::Accelerated;
    else if (value == "software") renderer = RendererChoice::Software;
    else return false;
    return true;
}

}  // namespace

bool parse_window_options(int argc, char** argv, WindowOptions& options,
                          std::vector<std::string>& program_arguments, std::string& error) {
    const std::string hint = " (ostrl115 --help lists the options)";
    const auto flag = [&](const std::string& option) {
        if (option == "--fullscreen") options.fullscreen = true;
        else if (option == "--no-mouse") options.mouse = false;
        else if (option == "--help") options.help = true;
        else if (option == "--version") options.version = true;
        else {
            // False with error still empty means that the option takes a value; only a name
            // missing from this list is reported. A new valued option must be added here and in
            // the lambda below, whose last branch treats every other name as --renderer.
            if (option != "--scale" && option != "--speed" && option != "--renderer" && option != "--library" &&
                option != "--record" && option != "--replay")
                error = "unknown option " + option + hint;
            return false;
        }
        return true;
    };
    const auto valued = [&](const std::string& option, const std::string& value) {
        bool good = false;
        // choose_library gets error itself, so its result goes straight back and the messages
        // below do not overwrite it.
        if (option == "--library") return choose_library(value, error);
        if (option == "--record" || option == "--replay") {
            (option == "--record" ? options.record_path : options.replay_path) = value;
            good = !value.empty();
        } else if (option == "--speed") {
            // speed_given becomes true only for a value that was read; parse_speed leaves
            // options.speed alone when it refuses one.
            good = options.speed_given = parse_speed(value, options.speed);
        } else if (option == "--scale") {
            good = parse_scale(value, options.scale);
        } else {
            good = parse_renderer(value, options.renderer);
        }
        if (good) return true;
        if (option == "--scale")
            error = "--scale takes " + std::to_string(SMALLEST_SCALE) + " to " + std::to_string(LARGEST_SCALE) +
                    " (a smaller window cannot show the text screens), not " + value;
        else
            error = "bad value for " + option + ": " + value;
        error += hint;
        return false;
    };
    // The index of the first program word is worked out below from the size of this list, so words
    // left in it by the caller would shift it.
    program_arguments.clear();
    if (!split_host_options(argc, argv, flag, valued, program_arguments, error)) {
        // Messages made in the two lambdas already end with the hint; the search keeps it from
        // appearing twice.
        if (error.find(hint) == std::string::npos) error += hint;
        return false;
    }
    // -h is not a word the program takes, where the host options stand.
    const int first_program_word = argc - static_cast<int>(program_arguments.size());
    // For "ostrl115 -- -h" argc is 3 with one program word, so the word before it is argv[1],
    // "--", and -h stays the program's. For "ostrl115 -h" that word is argv[0] and help is set.
    if (!program_arguments.empty() && program_arguments[0] == "-h" && std::strcmp(argv[first_program_word - 1], "--") != 0)
        options.help = true;
    return true;
}
