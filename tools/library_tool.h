// SPDX-License-Identifier: MIT
// ostrl115-lib: the pattern library from the command line, through the
// program's own library code, so that no command can lose the library.
// Every command returns the tool's exit status and writes only to the
// streams it is given, so tests run them in-process.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

constexpr int TOOL_SUCCESS = 0;
constexpr int TOOL_FAILURE = 1;  // bad input, a damaged library, a change that failed
constexpr int TOOL_USAGE = 2;    // a command line the tool does not understand

extern const char* const LIBRARY_TOOL_USAGE;

// One command line (the arguments after the program's path). The library
// is where the program keeps it (library/library_home.h) unless --dir names
// another directory. `import -` reads `in`; without it, std::cin.
int run_library_tool(const std::string& program_path, const std::vector<std::string>& arguments, std::istream& in,
                     std::ostream& out, std::ostream& err);
int run_library_tool(const std::string& program_path, const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);

struct ImportOptions {
    // Pattern files, "-" for standard_input, "apgcode:CODE" (tools/pattern_sources.h).
    std::vector<std::string> sources;
    std::istream* standard_input = nullptr;
    std::string name;  // empty: from the file, made free with a suffix ~2, ~3, ...
    bool at_given = false;
    int x = 0;  // the top left of the pattern's box, when at_given
    int y = 0;
    bool centre = false;  // even for an RLE file of this field, which says where it goes
};

// The commands, each on the library in `library`, a directory.
int list_command(const std::filesystem::path& library, std::ostream& out, std::ostream& err);
// As text cropped to the live cells, or as a 320 x 200 PNG when png_path is not empty.
int show_command(const std::filesystem::path& library, const std::string& name, const std::string& png_path,
                 std::ostream& out, std::ostream& err);
// Each source in turn, going on after one that fails; with more than one,
// a summary line at the end. TOOL_FAILURE when any failed.
int import_command(const std::filesystem::path& library, const ImportOptions& options, std::ostream& out,
                   std::ostream& err);
// To `out` when rle_path is empty.
int export_command(const std::filesystem::path& library, const std::string& name, const std::string& rle_path,
                   std::ostream& out, std::ostream& err);
int rename_command(const std::filesystem::path& library, const std::string& old_name, const std::string& new_name,
                   std::ostream& out, std::ostream& err);
int delete_command(const std::filesystem::path& library, const std::string& name, std::ostream& out,
                   std::ostream& err);
int check_command(const std::filesystem::path& library, std::ostream& out, std::ostream& err);
// A damaged library made sound: every image that reads whole is kept, in
// the index's order; each record left out is printed with its reason; the
// old files stay beside it as OSTRL.NDX.before-repair and
// OSTRL.DAT.before-repair. A sound library is left as it is.
int repair_command(const std::filesystem::path& library, std::ostream& out, std::ostream& err);
// Every image as a contact sheet (tools/contact_sheet.h), columns tiles
// wide, written as one PNG.
constexpr const char* DEFAULT_SHEET_FILE = "ostrl115-sheet.png";
int sheet_command(const std::filesystem::path& library, const std::string& png_path, int columns, std::ostream& out,
                  std::ostream& err);
// Every *.rle of pattern_directory, in file name order, centred, into a
// new library; nothing when the library directory has one already.
int starter_command(const std::filesystem::path& library, const std::filesystem::path& pattern_directory,
                    std::ostream& out, std::ostream& err);
