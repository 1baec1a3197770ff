// SPDX-License-Identifier: MIT
// The tool's command line: options anywhere, then one command and its words.
#include <iostream>
#include <map>
#include <ostream>
#include <set>

#include "library/library_files.h"
#include "library/library_home.h"
#include "tools/contact_sheet.h"
#include "tools/library_tool.h"
#include "tools/tool_buffers.h"
#include "tools/tool_support.h"
#include "version/version.h"

namespace fs = std::filesystem;

// Printed only by --help; usage errors give one line that points here. The text is kept by hand
// beside commands() and the defaults, so a new command, option or changed default must be edited
// here too: the "default 6" is plain text, while the sheet command takes SHEET_DEFAULT_COLUMNS.
const char* const LIBRARY_TOOL_USAGE =
    "usage: ostrl115-lib [--dir DIR] COMMAND [ARGUMENTS]   (--help: this text; --version: the version)\n"
    "The pattern library (OSTRL.DAT and OSTRL.NDX) where the program keeps it, or in DIR.\n"
    "  list                         the images in name order: index, live cells, stream bytes, offset\n"
    "  show NAME [-o FILE.png]      the image as text cropped to its live cells, or the field as a PNG\n"
    "  import FILE... [--name NAME] [--at X,Y | --centre]\n"
    "                               each RLE (.rle), plaintext (.cells), Life 1.05 or 1.06 (.lif, .life)\n"
    "                               or macrocell (.mc) file, each also .gz, as a new image, centred\n"
    "                               unless --at gives the top left of its box;\n"
    "                               - reads standard input, apgcode:CODE the census object (xq4_153);\n"
    "                               a name that is taken gets a suffix (~2), unless --name gave it\n"
    "  export NAME [-o FILE.rle]    the image as RLE of the 320 x 200 ring (rule B3/S23:T320,200+1)\n"
    "  rename OLD NEW               a new name (at most 13 characters)\n"
    "  delete NAME                  the image out of the library\n"
    "  check                        every inconsistency of the two files; status 1 when damaged\n"
    "  repair                       a damaged library made sound of every image that reads whole; the old\n"
    "                               files are kept beside it as OSTRL.NDX.before-repair, OSTRL.DAT.before-repair\n"
    "  sheet [-o FILE.png] [--columns N]\n"
    "                               every image's live box with its name under it, in index order,\n"
    "                               N to a row (default 6), as one PNG (default ostrl115-sheet.png)\n"
    "  starter PATTERN_DIR          a new library of every *.rle in PATTERN_DIR, unless one exists\n";

namespace {

// What a command accepts, checked before it runs, so that the dispatch can index its words without
// testing their number again.
struct CommandForm {
    size_t words;  // after the command's name
    std::set<std::string> options;
    bool more_words = false;  // `words` or more
};

// Built on the first call and kept for the rest of the run. --dir is in no option set because the
// check in run_library_tool lets it through for every command. A command added here also needs its
// own branch in the dispatch, or it falls through to the import code at the end.
const std::map<std::string, CommandForm>& commands() {
    static const std::map<std::string, CommandForm> table = {
        {"list", {0, {}}},
        {"show", {1, {"-o"}}},
        {"import", {1, {"--name", "--at", "--centre"}, true}},
        {"export", {1, {"-o"}}},
        {"rename", {2, {}}},
        {"delete", {1, {}}},
        {"check", {0, {}}},
        {"repair", {0, {}}},
        {"starter", {1, {}}},
        {"sheet", {0, {"-o", "--columns"}}},
    };
    return table;
}

// An option listed here consumes the next argument whatever it looks like, which is how "--at
// -5,3" gets its negative number past the test for a leading dash.
bool takes_value(const std::string& option) {
    return option == "--dir" || option == "-o" || option == "--name" || option == "--at" || option == "--columns";
}

// Returns the status as well as printing, so that a caller can report and leave in one return
// statement.
int usage_error(std::ostream& err, const std::string& message) {
    err << "ostrl115-lib: " << message << " (ostrl115-lib --help lists the commands)\n";
    return TOOL_USAGE;
}

// "X,Y", each an integer that may be negative.
bool parse_position(const std::string& text, int& x, int& y) {
    // Only the first comma splits: "1,2,3" gives "1" and "2,3", and the second part then fails
    // because its number ends at the comma.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const auto number = [](const std::string& part, int& value) {
        // Six characters at most, sign included, keep the value between -99999 and 999999, so it
        // always fits an int.
        if (part.empty() || part.size() > 6) return false;
        size_t used = 0;
        try {
            // std::stoi throws when the part does not begin with a number, such as "abc" or a lone
            // "-".
            value = std::stoi(part, &used);
        } catch (...) {
            return false;
        }
        // std::stoi stops quietly at the first character that is not a digit: "12a" gives 12 with
        // 2 of 3 characters used, and is refused here.
        return used == part.size();
    };
    return number(text.substr(0, comma), x) && number(text.substr(comma + 1), y);
}

}  // namespace

// For callers without an input stream of their own: the import source "-" then reads std::cin.
int run_library_tool(const std::string& program_path, const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    return run_library_tool(program_path, arguments, std::cin, out, err);
}

// Works in stages, each returning at its first failure: sort the arguments into options and words,
// answer --version or --help, check the command against its form, make the default library if
// needed, then run the command. The earlier stages touch no library, so a mistyped command creates
// nothing.
int run_library_tool(const std::string& program_path, const std::vector<std::string>& arguments, std::istream& in,
                     std::ostream& out, std::ostream& err) {
    std::map<std::string, std::string> options;
    std::vector<std::string> words;
    bool options_ended = false;
    bool help = false;
    bool version = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is shorter than two characters and so counts as a word, which lets import
        // name standard input. After "--" even words with a leading dash, such as an image name,
        // come here.
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            words.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
        } else if (argument == "-h" || argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--center") {
            // Stored under the other spelling, so that the later checks know only one key.
            options["--centre"] = "";
        } else if (argument == "--centre") {
            options[argument] = "";
        } else if (takes_value(argument)) {
            if (i + 1 == arguments.size()) return usage_error(err, argument + " needs a value");
            // A second value would silently replace the first.
            if (options.count(argument) != 0) return usage_error(err, argument + " is given twice");
            options[argument] = arguments[++i];
        } else {
            // The one line every executable gives for an unknown option.
            err << "ostrl115-lib: unknown option " << argument << " (ostrl115-lib --help lists the options)\n";
            return TOOL_USAGE;
        }
    }
    // Looked up with count, because operator[] would insert an empty --dir.
    const bool chosen = options.count("--dir") != 0;
    const fs::path library = chosen ? fs::path(options["--dir"]) : fs::path(default_library_directory(program_path.c_str()));
    // Answered before the command is looked at, so both work without one; --version wins when both
    // are given.
    if (version) {
        out << "ostrl115-lib " << program_version() << "\n";
        return TOOL_SUCCESS;
    }
    if (help) {
        // With an error code, fs::absolute reports a failure without throwing, and the help is
        // still printed.
        std::error_code error;
        out << "ostrl115-lib " << program_version() << "\n" << LIBRARY_TOOL_USAGE << (chosen ? "The library is in " : "Without --dir the library is in ")
            << fs::absolute(library, error).string() << ".\n";
        return TOOL_SUCCESS;
    }
    if (words.empty()) return usage_error(err, "no command");
    const std::string command = words.front();
    words.erase(words.begin());
    const auto form = commands().find(command);
    if (form == commands().end()) return usage_error(err, "unknown command " + command);
    const size_t wanted = form->second.words;
    // For example, rename with one word is refused, since it wants exactly 2, while import with
    // three passes, since 1 is only its minimum.
    if (words.size() < wanted || (words.size() > wanted && !form->second.more_words))
        return usage_error(err, command + " takes " + (form->second.more_words ? "at least " : "") +
                                    std::to_string(wanted) + (wanted == 1 ? " argument" : " arguments"));
    for (const auto& [option, value] : options)
        if (option != "--dir" && form->second.options.count(option) == 0)
            return usage_error(err, command + " does not take " + option);

    // The installed tool, like the installed program, makes the user's
    // library at its first use, so that a first import does not stand in
    // for the starter images.
    if (!chosen && command != "starter") {
        // Lives only for this block: its destructor puts the previous buffer pointers back before
        // the command itself runs.
        LibraryBuffers buffers;
        if (!make_default_library(library.string()))
            return fail(err, "cannot make the library in " + library.string() + ": " + library_error);
    }
    // From here on an empty output means that -o was not given, since an explicit empty name is
    // refused next.
    const std::string output = options.count("-o") != 0 ? options["-o"] : std::string();
    if (options.count("-o") != 0 && output.empty()) return usage_error(err, "-o needs a file name");
    if (command == "list") return list_command(library, out, err);
    if (command == "show") return show_command(library, words[0], output, out, err);
    if (command == "export") return export_command(library, words[0], output, out, err);
    if (command == "rename") return rename_command(library, words[0], words[1], out, err);
    if (command == "delete") return delete_command(library, words[0], out, err);
    if (command == "check") return check_command(library, out, err);
    if (command == "repair") return repair_command(library, out, err);
    if (command == "starter") return starter_command(library, words[0], out, err);
    if (command == "sheet") {
        int columns = SHEET_DEFAULT_COLUMNS;
        if (options.count("--columns") != 0) {
            const std::string& text = options["--columns"];
            size_t used = 0;
            try {
                // Text longer than three characters is not parsed and leaves used at 0, so the
                // test below refuses it. "12x" fails there with 2 of 3 used, "999" on the range,
                // and empty text because the exception sets columns to 0.
                columns = text.size() <= 3 ? std::stoi(text, &used) : 0;
            } catch (...) {
                columns = 0;
            }
            if (used != text.size() || columns < 1 || columns > 255)
                return usage_error(err, "--columns needs a number of images to a row, 1 to 255");
        }
        return sheet_command(library, output.empty() ? DEFAULT_SHEET_FILE : output, columns, out, err);
    }

    // Only import is left here, as every other command in the table has returned above.
    ImportOptions import;
    import.sources = words;
    import.standard_input = &in;
    import.centre = options.count("--centre") != 0;
    // One name cannot serve several sources, so --name is limited to a single word.
    if (options.count("--name") != 0) {
        import.name = options["--name"];
        if (import.name.empty()) return usage_error(err, "--name needs a name of at least one character");
        if (words.size() > 1)
            return usage_error(err, "--name names one image, but import was given " + std::to_string(words.size()));
    }
    if (options.count("--at") != 0) {
        if (import.centre) return usage_error(err, "--at and --centre cannot both be given");
        if (!parse_position(options["--at"], import.x, import.y))
            return usage_error(err, "--at needs the top left as X,Y, such as --at 10,20");
        import.at_given = true;
    }
    return import_command(library, import, out, err);
}
