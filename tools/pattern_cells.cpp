#include "tools/pattern_cells.h"

#include <algorithm>
#include <cstdio>

namespace {

// More distinct live cells than the field has cells cannot fit it.
constexpr size_t MOST_CELLS_KEPT = static_cast<size_t>(FIELD_WIDTH) * FIELD_HEIGHT;

}  // namespace

void CellCollector::add_run(int64_t x, int64_t y, int64_t count) {
    if (count <= 0) return;
    const int64_t last = x + count - 1;
    if (!any_) {
        left_ = x;
        right_ = last;
        top_ = bottom_ = y;
        any_ = true;
    } else {
        left_ = std::min(left_, x);
        right_ = std::max(right_, last);
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y);
    }
    // A run longer than a row is too wide whatever else the file holds.
    if (too_many_ || count > FIELD_WIDTH) {
        too_many_ = true;
        return;
    }
    for (int64_t i = x; i <= last; ++i) {
        cells_.emplace(y, i);
        if (cells_.size() > MOST_CELLS_KEPT) {
            too_many_ = true;
            cells_.clear();
            return;
        }
    }
}

bool CellCollector::finish(const std::string& source, Pattern& pattern, std::string& error) const {
    const int64_t width = any_ ? right_ - left_ + 1 : 0;
    const int64_t height = any_ ? bottom_ - top_ + 1 : 0;
    if (width > FIELD_WIDTH || height > FIELD_HEIGHT || too_many_) {
        error = source + ": " + std::to_string(width) + " x " + std::to_string(height) + " does not fit the " +
                std::to_string(FIELD_WIDTH) + " x " + std::to_string(FIELD_HEIGHT) + " field";
        return false;
    }
    pattern.width = static_cast<int>(width);
    pattern.height = static_cast<int>(height);
    pattern.cells.clear();
    pattern.cells.reserve(cells_.size());
    for (const auto& [y, x] : cells_) pattern.cells.emplace_back(static_cast<int>(x - left_), static_cast<int>(y - top_));
    return true;
}

std::vector<TextLine> split_lines(std::string_view text) {
    std::vector<TextLine> lines;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({number++, line});
        start = end + 1;
    }
    return lines;
}

std::string_view trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::string error_at(const std::string& source, int line, int column, const std::string& what) {
    return source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
}

std::string shown_character(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 32 && byte < 127) return std::string("'") + c + "'";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}
