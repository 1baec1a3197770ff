// The plaintext and Life 1.06 readers, and the choice of reader by a file's
// extension. RLE has a file of its own (rle_reader.cpp, rle_writer.cpp).
#include "tools/pattern_formats.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "tools/pattern_cells.h"

namespace {

constexpr int64_t LARGEST_COORDINATE = 1000000000;

std::string lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An optionally signed integer at text[i]; i moves past it.
bool read_coordinate(std::string_view text, size_t& i, int64_t& value) {
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        if (value > LARGEST_COORDINATE) return false;
    }
    if (negative) value = -value;
    return true;
}

}  // namespace

bool parse_plaintext(const std::string& text, const std::string& source, Pattern& pattern, std::string& error) {
    pattern = Pattern{};
    CellCollector cells;
    std::string name;
    int64_t row = 0;
    for (const TextLine& line : split_lines(text)) {
        if (line.text.starts_with('!')) {
            if (line.text.starts_with("!Name:") && name.empty()) name = std::string(trim(line.text.substr(6)));
            continue;
        }
        // Editors leave spaces at line ends; they are no cells.
        std::string_view cells_text = line.text;
        while (!cells_text.empty() && (cells_text.back() == ' ' || cells_text.back() == '\t'))
            cells_text.remove_suffix(1);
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

bool parse_life106(const std::string& text, const std::string& source, Pattern& pattern, std::string& error) {
    pattern = Pattern{};
    CellCollector cells;
    bool header_seen = false;
    for (const TextLine& line : split_lines(text)) {
        const std::string_view content = trim(line.text);
        if (!header_seen) {
            if (content.empty()) continue;
            if (lowercase(std::string(content)) != "#life 1.06") {
                error = error_at(source, line.number, 1, "not a Life 1.06 file (the first line is #Life 1.06)");
                return false;
            }
            header_seen = true;
            continue;
        }
        if (content.empty() || content.starts_with('#')) continue;
        const std::string_view row = line.text;
        size_t i = 0;
        int64_t x = 0;
        int64_t y = 0;
        while (i < row.size() && (row[i] == ' ' || row[i] == '\t')) ++i;
        bool ok = read_coordinate(row, i, x);
        if (ok) {
            const size_t before = i;
            while (i < row.size() && (row[i] == ' ' || row[i] == '\t')) ++i;
            ok = i > before && read_coordinate(row, i, y);
        }
        if (ok) {
            while (i < row.size() && (row[i] == ' ' || row[i] == '\t')) ++i;
            ok = i == row.size();
        }
        if (!ok) {
            error = error_at(source, line.number, static_cast<int>(i + 1), "expected a cell as two numbers: x y");
            return false;
        }
        cells.add_run(x, y, 1);
    }
    if (!header_seen) {
        error = source + ": not a Life 1.06 file (the first line is #Life 1.06)";
        return false;
    }
    return cells.finish(source, pattern, error);
}

bool read_pattern_file(const std::string& path, Pattern& pattern, std::string& error) {
    const std::string extension = lowercase(std::filesystem::path(path).extension().string());
    bool (*parse)(const std::string&, const std::string&, Pattern&, std::string&) = nullptr;
    if (extension == ".rle")
        parse = parse_rle;
    else if (extension == ".cells")
        parse = parse_plaintext;
    else if (extension == ".lif" || extension == ".life")
        parse = parse_life106;
    if (parse == nullptr) {
        error = path + ": not a pattern file this tool reads (.rle, .cells, .lif, .life)";
        return false;
    }
    std::error_code status;
    if (std::filesystem::is_directory(path, status)) {
        error = path + ": is a directory";
        return false;
    }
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
    return parse(text, path, pattern, error);
}
