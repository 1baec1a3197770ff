// SPDX-License-Identifier: MIT
// RLE as Life programs and pattern collections write it: # comment lines,
// a header "x = 3, y = 3, rule = B3/S23", then runs such as "2bo$3o!". The
// reader is forgiving where writers differ (spaces and line breaks anywhere,
// even inside a run count; no header; a body wider than the header's x) and
// strict where a wrong guess would change the pattern (other rules, other
// states, a body without its closing ! or taller than the header's y: a
// file cut short would otherwise import as part of its pattern).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/life_rules.h"
#include "tools/pattern_cells.h"
#include "tools/pattern_formats.h"

namespace {

// A run count: far beyond any field, small enough that a line's runs never
// carry a position out of 64 bits.
constexpr int64_t LARGEST_NUMBER = 1000000000;

// Runs can carry the cells of a file far beyond the range of an int. Cut to
// it, such a place stays outside the field; wrapped, it could land inside.
int field_position(int64_t position) {
    return static_cast<int>(std::clamp<int64_t>(position, INT_MIN, INT_MAX));
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class RleReader {
public:
    RleReader(const std::string& source, Pattern& pattern, std::string& error)
        : source_(source), pattern_(pattern), error_(error) {}

    bool read(std::string_view text) {
        pattern_ = Pattern{};
        if (refuse_blank_text(text, source_, error_)) return false;
        for (const TextLine& line : split_lines(text)) {
            if (!read_line(line)) return false;
            if (ended_) break;
        }
        if (!finish_header()) return false;
        if (counting_) return fail(count_line_, count_column_, "a run count with nothing to repeat");
        if (!body_started_) {
            error_ = source_ + ": no pattern, only comments";
            return false;
        }
        if (!ended_)
            return fail(last_line_, last_column_, "the pattern ends without its closing '!' (is the file cut short?)");
        // An empty image of this field is a whole field, as export writes it.
        if (!cells_.finish(source_, pattern_, error_, on_field_rule_)) return false;
        if (on_field_rule_ && has_position_) {
            // Pos is the file's top left in coordinates whose origin is the
            // middle of the field.
            pattern_.on_field = true;
            pattern_.field_x = field_position(position_x_ + FIELD_WIDTH / 2 + cells_.left());
            pattern_.field_y = field_position(position_y_ + FIELD_HEIGHT / 2 + cells_.top());
        }
        pattern_.name = name_;
        return true;
    }

private:
    const std::string& source_;
    Pattern& pattern_;
    std::string& error_;
    CellCollector cells_;
    std::string name_;
    bool name_seen_ = false;
    bool body_started_ = false;
    bool ended_ = false;
    bool on_field_rule_ = false;
    bool has_position_ = false;
    int64_t position_x_ = 0;
    int64_t position_y_ = 0;
    int64_t x_ = 0;
    int64_t y_ = 0;
    int64_t header_height_ = -1;  // none
    // The header's rule and size are checked when the runs start, since a
    // #r line between them gives the rule instead.
    bool header_pending_ = false;
    int64_t header_width_ = 0;
    // Just after the last character of the body read so far.
    int last_line_ = 0;
    size_t last_column_ = 1;
    // A run count carries over line breaks: writers break lines anywhere.
    bool counting_ = false;
    int64_t count_ = 0;
    int count_line_ = 0;
    int count_column_ = 0;
    // The rule in force: the header's, or a #r line's, whichever came last.
    bool rule_given_ = false;
    std::string rule_;
    int rule_line_ = 0;
    size_t rule_column_ = 0;

    bool fail(int line, size_t column, const std::string& what) {
        error_ = error_at(source_, line, static_cast<int>(column), what);
        return false;
    }

    bool read_line(const TextLine& line) {
        const std::string_view text = line.text;
        size_t first = 0;
        while (first < text.size() && is_blank(text[first])) ++first;
        if (first < text.size() && text[first] == '#') return read_comment(line, first);
        if (!body_started_) {
            if (first == text.size()) return true;
            body_started_ = true;
            if (is_header(text.substr(first))) return read_header(line, first);
            if (!check_rule()) return false;
        }
        if (first < text.size() && !finish_header()) return false;
        return read_runs(line);
    }

    static bool is_header(std::string_view text) {
        if (text.empty() || (text[0] != 'x' && text[0] != 'X')) return false;
        size_t i = 1;
        while (i < text.size() && is_blank(text[i])) ++i;
        return i < text.size() && text[i] == '=';
    }

    bool read_comment(const TextLine& line, size_t hash) {
        const std::string_view text = line.text.substr(hash);
        if (text.starts_with("#N") && !name_seen_) {
            // One blank parts the name from #N; the rest is the name as it
            // stands, blanks at its ends too: a library name may have them,
            // and export writes it so.
            std::string_view name = text.substr(2);
            if (!name.empty() && is_blank(name[0])) name.remove_prefix(1);
            name_ = std::string(name);
            name_seen_ = true;
        }
        if (text.starts_with("#r")) {
            // Golly's own rule line; it counts from where it stands.
            size_t at = hash + 2;
            const std::string_view rule = rule_word(line.text, at);
            set_rule(line, at, rule);
            if (body_started_ && !header_pending_ && !check_rule()) return false;
        }
        if (text.starts_with("#CXRLE")) {
            const size_t pos = text.find("Pos=");
            if (pos != std::string_view::npos) return read_position(line, hash + pos + 4);
        }
        return true;
    }

    // "Pos=-160,-100": the top left of the box of the file.
    bool read_position(const TextLine& line, size_t at) {
        size_t i = at;
        const auto expected = [&] {
            const std::string beyond = number_beyond(line.text, i);
            return fail(line.number, i + 1, beyond.empty() ? "expected Pos=X,Y" : beyond);
        };
        if (!read_signed_number(line.text, i, position_x_) || i >= line.text.size() || line.text[i] != ',')
            return expected();
        ++i;
        if (!read_signed_number(line.text, i, position_y_)) return expected();
        has_position_ = true;
        return true;
    }

    // "x = m, y = n, rule = R", spaces optional; the rule runs to the end of
    // the line, since rules may hold commas themselves.
    bool read_header(const TextLine& line, size_t start) {
        const std::string_view text = line.text;
        size_t i = start;
        int64_t width = -1;
        int64_t height = -1;
        const auto skip_blanks = [&] {
            while (i < text.size() && is_blank(text[i])) ++i;
        };
        while (true) {
            skip_blanks();
            if (i == text.size()) break;
            const size_t key_at = i;
            while (i < text.size() && is_letter(text[i])) ++i;
            const std::string key = lowercase(text.substr(key_at, i - key_at));
            if (key.empty()) return fail(line.number, key_at + 1, "expected a header field such as x = 3");
            skip_blanks();
            if (i == text.size() || text[i] != '=') return fail(line.number, i + 1, "expected '=' after " + key);
            ++i;
            skip_blanks();
            if (key == "rule") {
                // A word, as golly reads it: what follows a blank is not the rule.
                std::string_view rule = rule_word(text, i);
                if (rule.ends_with(',')) rule.remove_suffix(1);
                set_rule(line, i, rule);
                break;
            }
            if (key != "x" && key != "y") return fail(line.number, key_at + 1, "unknown header field '" + key + "'");
            const size_t number_at = i;
            int64_t value = 0;
            if (i == text.size() || !is_digit(text[i]) || !read_signed_number(text, i, value)) {
                const std::string beyond = i < text.size() && is_digit(text[i]) ? number_beyond(text, i) : "";
                return fail(line.number, number_at + 1, beyond.empty() ? "expected a size for " + key : beyond);
            }
            (key == "x" ? width : height) = value;
            skip_blanks();
            if (i == text.size()) break;
            if (text[i] != ',') return fail(line.number, i + 1, "expected ',' between header fields");
            ++i;
        }
        if (width < 0 || height < 0) return fail(line.number, start + 1, "the header needs both x and y");
        header_pending_ = true;
        header_width_ = width;
        header_height_ = height;
        last_line_ = line.number;
        last_column_ = line.text.size() + 1;
        return true;
    }

    bool finish_header() {
        if (!header_pending_) return true;
        header_pending_ = false;
        if (!check_rule()) return false;
        if (header_width_ > FIELD_WIDTH || header_height_ > FIELD_HEIGHT) {
            error_ = too_large_error(source_, header_width_, header_height_);
            return false;
        }
        return true;
    }

    void set_rule(const TextLine& line, size_t at, std::string_view rule) {
        rule_given_ = true;
        rule_ = std::string(rule);
        rule_line_ = line.number;
        rule_column_ = at + 1;
    }

    // Life on an unbounded plane or on this field; any other rule is refused.
    bool check_rule() {
        const RuleReading reading = rule_given_ ? read_rule(rule_) : RuleReading::LIFE;
        if (reading != RuleReading::LIFE && reading != RuleReading::LIFE_ON_THIS_FIELD)
            return fail(rule_line_, rule_column_, rule_refusal(rule_, reading));
        on_field_rule_ = reading == RuleReading::LIFE_ON_THIS_FIELD;
        return true;
    }

    bool read_runs(const TextLine& line) {
        const std::string_view text = line.text;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (is_blank(c)) continue;
            last_line_ = line.number;
            last_column_ = i + 2;
            if (is_digit(c)) {
                if (!counting_) {
                    counting_ = true;
                    count_ = 0;
                    count_line_ = line.number;
                    count_column_ = static_cast<int>(i + 1);
                }
                count_ = count_ * 10 + (c - '0');
                if (count_ > LARGEST_NUMBER) return fail(count_line_, count_column_, "run count too large");
                continue;
            }
            if (counting_ && count_ == 0) return fail(count_line_, count_column_, "a run count of 0");
            const int64_t run = counting_ ? count_ : 1;
            if (c == '!' && counting_) return fail(count_line_, count_column_, "a run count with nothing to repeat");
            counting_ = false;
            switch (c) {
            case 'b':
                x_ += run;
                break;
            case 'o':
                // Writers leave dead rows out at the bottom, never add rows.
                if (header_height_ >= 0 && y_ >= header_height_)
                    return fail(line.number, i + 1,
                                "a live cell in row " + std::to_string(y_ + 1) + ", below the header's y = " +
                                    std::to_string(header_height_));
                cells_.add_run(x_, y_, run);
                x_ += run;
                break;
            case '$':
                y_ += run;
                x_ = 0;
                break;
            case '!':
                // What follows is commentary, whatever it holds.
                ended_ = true;
                return true;
            default:
                // Other letters are the states of rules with more than two.
                if (is_letter(c))
                    return fail(line.number, i + 1,
                                "unexpected character " + shown_character(c) + " (Life's cells are b dead, o live)");
                return fail(line.number, i + 1, "unexpected character " + shown_character(c));
            }
        }
        return true;
    }
};

}  // namespace

bool parse_rle(const std::string& text, const std::string& source, Pattern& pattern, std::string& error) {
    return RleReader(source, pattern, error).read(text);
}
