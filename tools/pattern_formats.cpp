// SPDX-License-Identifier: MIT
// The plaintext and Life 1.06 readers, and the choice of reader by a file's
// first line or extension. RLE, Life 1.05, macrocell and apgcodes have files
// of their own (rle_reader.cpp, life105_reader.cpp, macrocell_reader.cpp,
// apgcode_reader.cpp), and so has gzip (gzip_text.cpp).
#include "tools/pattern_formats.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "tools/gzip_text.h"
#include "tools/life_rules.h"
#include "tools/pattern_cells.h"

// Turns the bytes of a pattern file into a Pattern. read_pattern_file loads them,
// parse_pattern_bytes inflates them if they are gzip, and parse_pattern picks a reader by the
// first line that is not blank, falling back on the format the caller suggests, here taken from
// the extension. The two readers in this file pass cells to a CellCollector, whose finish checks
// the size and moves the cells to the origin. Failure at any stage returns false with the reason
// in error.
bool parse_plaintext(const std::string& text, const std::string& source, Pattern& pattern, std::string& error) {
    pattern = Pattern{};
    if (refuse_blank_text(text, source, error)) return false;
    CellCollector cells;
    std::string name;
    // Counts only lines that are not comments, so a '!' line between two rows leaves no gap. An
    // empty line does count, as a row of dead cells.
    int64_t row = 0;
    for (const TextLine& line : split_lines(text)) {
        if (line.text.starts_with('!')) {
            // The first name that is not blank wins; 6 is the length of "!Name:".
            if (line.text.starts_with("!Name:") && name.empty()) name = std::string(trim(line.text.substr(6)));
            continue;
        }
        // Only blanks at the end are dropped. One before or between cells is refused below, as it
        // would leave the columns in doubt.
        const std::string_view cells_text = without_trailing_blanks(line.text);
        for (size_t i = 0; i < cells_text.size(); ++i) {
            const char c = cells_text[i];
            if (c == 'O' || c == '*')
                cells.add_run(static_cast<int64_t>(i), row, 1);
            else if (c != '.') {
                error = error_at(source, line.number, static_cast<int>(i + 1),
                                 "unexpected character " + shown_character(c) + " (. is dead, O is live)");
                return false;
            }
        }
        ++row;
    }
    if (!cells.finish(source, pattern, error)) return false;
    pattern.name = name;
    return true;
}

// Expects the header as the first line that is not blank, in any letter case, then one "x y" pair
// a line. A file with a header but no cells fails in finish.
bool parse_life106(const std::string& text, const std::string& source, Pattern& pattern, std::string& error) {
    pattern = Pattern{};
    if (refuse_blank_text(text, source, error)) return false;
    CellCollector cells;
    bool header_seen = false;
    const std::vector<TextLine> lines = split_lines(text);
    for (const TextLine& line : lines) {
        const std::string_view content = trim(line.text);
        if (!header_seen) {
            if (content.empty()) continue;
            if (lowercase(content) != "#life 1.06") {
                error = error_at(source, line.number, 1, "not a Life 1.06 file: its first line is " + quoted_line(content));
                return false;
            }
            header_seen = true;
            // Golly reads the rule lines of Life 1.05 here too.
            if (!check_life_rule_lines(lines, source, error)) return false;
            continue;
        }
        if (content.empty() || content.starts_with('#')) continue;
        // Parses the untrimmed line, so that i + 1 is the true column in an error message.
        const std::string_view row = line.text;
        size_t i = 0;
        int64_t x = 0;
        int64_t y = 0;
        while (i < row.size() && (row[i] == ' ' || row[i] == '\t')) ++i;
        bool ok = read_signed_number(row, i, x);
        if (ok) {
            const size_t before = i;
            while (i < row.size() && (row[i] == ' ' || row[i] == '\t')) ++i;
            // At least one blank must part the numbers: "3 -4" is a cell, but "3-4" is refused at
            // column 2 even though "-4" could be read as a number.
            ok = i > before && read_signed_number(row, i, y);
        }
        if (ok) {
            while (i < row.size() && (row[i] == ' ' || row[i] == '\t')) ++i;
            // Nothing but blanks may follow the second number; "1 2 3" is refused at column 5.
            ok = i == row.size();
        }
        if (!ok) {
            // A failed read leaves i where it was, so i still points at the number that was too
            // large, if that was the cause.
            const std::string beyond = number_beyond(row, i);
            error = error_at(source, line.number, static_cast<int>(i + 1),
                             beyond.empty() ? "expected a cell as two numbers: x y" : beyond);
            return false;
        }
        cells.add_run(x, y, 1);
    }
    return cells.finish(source, pattern, error);
}

namespace {

// Accepts "x = 3", "x=3" and "X  = 3": what follows the letter is trimmed before the '=' is looked
// for.
bool is_rle_header(std::string_view line) {
    if (line.empty() || (line[0] != 'x' && line[0] != 'X')) return false;
    line.remove_prefix(1);
    return trim(line).starts_with('=');
}

}  // namespace

namespace {

const char* const NOT_A_PATTERN_FILE =
    "not a pattern file this tool reads (.rle, .cells, .lif, .life, .mc, each also .gz)";

}  // namespace

// The first line that is not blank decides alone, and the loop returns there. The tests run from
// exact headers to looser shapes.
PatternFormat format_by_first_line(std::string_view text) {
    for (const TextLine& line : split_lines(text)) {
        const std::string_view first = trim(line.text);
        if (first.empty()) continue;
        const std::string folded = lowercase(first);
        if (folded == "#life 1.05") return PatternFormat::LIFE_105;
        if (folded == "#life 1.06") return PatternFormat::LIFE_106;
        if (first.starts_with("[M2]")) return PatternFormat::MACROCELL;
        if (first.starts_with('!')) return PatternFormat::PLAINTEXT;
        // RLE's own comment lines: name, comment, author, rule, extensions.
        if (is_rle_header(first) || (first.size() > 1 && first[0] == '#' && std::strchr("CcNOr", first[1]) != nullptr))
            return PatternFormat::RLE;
        // Rows of dead and live cells are no RLE and no Life 1.06.
        if (first.find_first_not_of(".O*") == std::string_view::npos) return PatternFormat::PLAINTEXT;
        // RLE without a header, such as "bo$2bo$3o!", ends here and is read as RLE only if the
        // caller suggests that format.
        return PatternFormat::UNKNOWN;
    }
    return PatternFormat::UNKNOWN;
}

PatternFormat format_by_extension(const std::string& path) {
    std::filesystem::path name = std::filesystem::path(path).filename();
    // For "glider.cells.gz" the stem is "glider.cells", whose own extension then decides.
    if (lowercase(name.extension().string()) == ".gz") name = name.stem();
    const std::string extension = lowercase(name.extension().string());
    if (extension == ".mc") return PatternFormat::MACROCELL;
    if (extension == ".rle") return PatternFormat::RLE;
    if (extension == ".cells") return PatternFormat::PLAINTEXT;
    // Files with a Life header are already told apart by their first line. One that comes to the
    // Life 1.06 reader by extension alone lacks that header, and so gets its message quoting the
    // first line or, if blank, the one for an empty file.
    if (extension == ".lif" || extension == ".life") return PatternFormat::LIFE_106;
    return PatternFormat::UNKNOWN;
}

bool parse_pattern(const std::string& text, const std::string& source, PatternFormat otherwise, Pattern& pattern,
                   std::string& error) {
    PatternFormat format = format_by_first_line(text);
    // This comes before any reader's check for blank text, so an empty file with an unknown
    // extension gets this message, while an empty .rle is left to its reader.
    if (format == PatternFormat::UNKNOWN && otherwise == PatternFormat::UNKNOWN) {
        error = source + ": " + NOT_A_PATTERN_FILE;
        return false;
    }
    // From here on format names a real reader; the UNKNOWN case in the switch is not reached.
    if (format == PatternFormat::UNKNOWN) format = otherwise;
    switch (format) {
    case PatternFormat::PLAINTEXT:
        return parse_plaintext(text, source, pattern, error);
    case PatternFormat::LIFE_105:
        return parse_life105(text, source, pattern, error);
    case PatternFormat::LIFE_106:
        return parse_life106(text, source, pattern, error);
    case PatternFormat::MACROCELL:
        return parse_macrocell(text, source, pattern, error);
    case PatternFormat::RLE:
    case PatternFormat::UNKNOWN:
        break;
    }
    return parse_rle(text, source, pattern, error);
}

bool read_pattern_file(const std::string& path, Pattern& pattern, std::string& error) {
    // The extension counts only where the first line names no format: a
    // file is read for what it holds, whatever its name.
    const PatternFormat by_extension = format_by_extension(path);
    // With an error code the check does not throw. If it fails, the result is false and opening
    // the file below reports the trouble.
    std::error_code status;
    // Asked before opening, because on Linux a directory can be opened as a file and fails only
    // when read.
    if (std::filesystem::is_directory(path, status)) {
        error = path + ": is a directory";
        return false;
    }
    // Binary mode keeps gzip bytes and line ends exactly as they are in the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    return parse_pattern_bytes(text, path, by_extension, pattern, error, MOST_INFLATED_BYTES);
}

bool parse_pattern_bytes(const std::string& bytes, const std::string& source, PatternFormat otherwise,
                         Pattern& pattern, std::string& error, size_t most_inflated) {
    // As golly does, a file is inflated for what it holds, not for its name.
    if (!is_gzip(bytes)) return parse_pattern(bytes, source, otherwise, pattern, error);
    std::string text;
    // The readers reset the pattern themselves, but a failed inflate returns before any of them
    // runs.
    pattern = Pattern{};
    if (!inflate_gzip(bytes, most_inflated, source, text, error)) return false;
    // Goes to parse_pattern and not back here, so only one layer of gzip is taken off.
    return parse_pattern(text, source, otherwise, pattern, error);
}
