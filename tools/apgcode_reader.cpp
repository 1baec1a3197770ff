// SPDX-License-Identifier: MIT
// Apgcodes, the canonical names of the public census of Life objects:
// "xs" and the population for still lifes, "xp" and the period for
// oscillators, "xq" and the period for spaceships, then "_" and the cells
// in the extended Wechsler format. That format cuts the pattern into
// strips of 5 rows, separated by 'z'; each character 0-9 a-v is one column
// of its strip, bit 0 the top row; 'w' and 'x' stand for 2 and 3 empty
// columns, 'y' and a character 0-9 a-z for 4 to 39.
#include <string_view>

#include "tools/pattern_cells.h"
#include "tools/pattern_formats.h"

namespace {

constexpr int STRIP_ROWS = 5;

// 0-9 a-z as 0 to 35; -1 for anything else.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return -1;
}

class ApgcodeReader {
public:
    ApgcodeReader(const std::string& code, const std::string& source, std::string& error)
        : code_(code), source_(source), error_(error) {}

    bool read(Pattern& pattern) {
        pattern = Pattern{};
        if (code_.empty()) return fail("an empty apgcode");
        const std::string_view kind = std::string_view(code_).substr(0, 2);
        if (kind != "xs" && kind != "xp" && kind != "xq")
            return fail("not a still life, oscillator or spaceship: the code starts with neither xs, xp nor xq");
        size_t i = 2;
        int64_t number = 0;
        const size_t number_at = i;
        while (i < code_.size() && code_[i] >= '0' && code_[i] <= '9') {
            number = number * 10 + (code_[i++] - '0');
            if (number > LARGEST_NUMBER) return fail("the number after " + std::string(kind) + " is too large");
        }
        const char* what = kind == "xs" ? "population" : "period";
        if (i == number_at)
            return fail("expected the " + std::string(what) + " after " + std::string(kind) + ", as in " +
                        std::string(kind) + "4_");
        if (i == code_.size() || code_[i] != '_')
            return fail("expected '_' after " + code_.substr(0, i) + ", before the cells");
        if (++i == code_.size()) return fail("no cells after '_'");
        if (!read_cells(i)) return false;
        if (!cells_.finish(source_, pattern, error_)) return false;
        if (kind == "xs" && static_cast<int64_t>(pattern.cells.size()) != number)
            return fail("the cells are " + std::to_string(pattern.cells.size()) + ", but " + code_.substr(0, i - 1) +
                        " says " + std::to_string(number));
        pattern.name = code_;
        return true;
    }

private:
    static constexpr int64_t LARGEST_NUMBER = 1000000000;
    const std::string& code_;
    const std::string& source_;
    std::string& error_;
    CellCollector cells_;

    bool fail(const std::string& what) {
        error_ = source_ + ": " + what;
        return false;
    }

    bool fail_at(size_t i, const std::string& what) {
        return fail("character " + std::to_string(i + 1) + ": " + what);
    }

    bool read_cells(size_t i) {
        int64_t x = 0;
        int64_t strip = 0;
        const size_t first = i;
        for (; i < code_.size(); ++i) {
            const char c = code_[i];
            // A code never starts or ends with a strip of no cells: a 'z'
            // there is a slip, such as xq4_15z for xq4_153.
            if (c == 'z' && (i == first || i + 1 == code_.size()))
                return fail_at(i, std::string("'z' ") + (i == first ? "before" : "after") + " the cells");
            if (c == 'z') {
                ++strip;
                x = 0;
            } else if (c == 'w') {
                x += 2;
            } else if (c == 'x') {
                x += 3;
            } else if (c == 'y') {
                const int count = i + 1 < code_.size() ? digit_value(code_[i + 1]) : -1;
                if (count < 0) return fail_at(i, "'y' needs a count 0-9 or a-z after it");
                x += 4 + count;
                ++i;
            } else if (const int column = digit_value(c); column >= 0) {
                // a-v are the columns; w, x, y and z were taken above.
                for (int row = 0; row < STRIP_ROWS; ++row)
                    if ((column >> row & 1) != 0) cells_.add_run(x, strip * STRIP_ROWS + row, 1);
                ++x;
            } else {
                return fail_at(i, "unexpected character " + shown_character(c) +
                                      " (the cells are written with 0-9 and a-z)");
            }
        }
        return true;
    }
};

}  // namespace

bool parse_apgcode(const std::string& code, const std::string& source, Pattern& pattern, std::string& error) {
    return ApgcodeReader(code, source, error).read(pattern);
}
