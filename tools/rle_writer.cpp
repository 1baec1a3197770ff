// SPDX-License-Identifier: MIT
// A field as RLE that other Life programs open as this very field: the whole
// 320 x 200 box, on the bounded grid that is the helical ring, placed so that
// the grid's cells are the field's.
#include <string>
#include <vector>

#include "tools/pattern_formats.h"

namespace {

// Readers take longer lines, but 70 is what the format asks writers for.
constexpr size_t LONGEST_LINE = 70;

class RunWriter {
public:
    explicit RunWriter(std::string& out) : out_(out) {}

    // "count tag", the count left out when it is 1; never split over lines.
    void put(int count, char tag) {
        if (count <= 0) return;
        std::string token = count == 1 ? std::string() : std::to_string(count);
        token += tag;
        if (line_ + token.size() > LONGEST_LINE) {
            out_ += '\n';
            line_ = 0;
        }
        out_ += token;
        line_ += token.size();
    }

private:
    std::string& out_;
    size_t line_ = 0;
};

}  // namespace

std::string field_to_rle(const std::vector<uint8_t>& field, const std::string& name) {
    const auto live = [&](int x, int y) {
        const size_t at = static_cast<size_t>(y) * FIELD_WIDTH + static_cast<size_t>(x);
        return at < field.size() && field[at] != 0;
    };
    std::string out = "#CXRLE Pos=-160,-100\n";
    if (!name.empty()) {
        // A library name is any 13 bytes; a line end in it would end the comment.
        std::string shown = name;
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 32) c = '?';
        out += "#N " + shown + "\n";
    }
    out += "x = 320, y = 200, rule = B3/S23:T320,200+1\n";
    RunWriter runs(out);
    // Row ends are written only when a later row has cells, so empty rows
    // at the bottom and dead cells at row ends cost nothing.
    int rows_pending = 0;
    for (int y = 0; y < FIELD_HEIGHT; ++y) {
        int x = 0;
        bool row_has_cells = false;
        while (x < FIELD_WIDTH) {
            const bool state = live(x, y);
            int run = 1;
            while (x + run < FIELD_WIDTH && live(x + run, y) == state) ++run;
            const bool last_run = x + run == FIELD_WIDTH;
            if (state || !last_run) {
                if (!row_has_cells) {
                    runs.put(rows_pending, '$');
                    rows_pending = 0;
                    row_has_cells = true;
                }
                runs.put(run, state ? 'o' : 'b');
            }
            x += run;
        }
        ++rows_pending;
    }
    runs.put(1, '!');
    out += '\n';
    return out;
}
