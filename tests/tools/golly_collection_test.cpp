// SPDX-License-Identifier: MIT
// Every Life pattern of the collection that Debian's golly package ships,
// read by the tool and by golly's own bgolly: what golly reads as Life and
// finds small enough for the field must import with the very same cells,
// and run on the ring as golly runs it on its plane for 100 generations
// while it keeps away from the field's edges; what is larger must be
// refused as too large, and what golly reads with another rule or grid must
// be refused. Skipped where the package is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "tools/pattern_formats.h"

namespace {

namespace fs = std::filesystem;
using Cells = std::vector<std::pair<int, int>>;

const fs::path BGOLLY = "/usr/bin/bgolly";
const fs::path COLLECTION = "/usr/share/golly/Patterns/Life";
const fs::path RULES = "/usr/share/golly/Rules/";
constexpr int GENERATIONS = 100;

struct GollyReading {
    int width = 0;
    int height = 0;
    std::string rule;
    Cells cells;  // sorted; read only for Life within the field's size
};

std::string quoted(const fs::path& path) {
    std::string out = "'";
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// bgolly's output after `generations`: its header, its box, and for a
// two-state pattern that fits the field its cells ("b", "o", "$", counts).
bool golly_read(const fs::path& file, int generations, const fs::path& work, GollyReading& reading) {
    const fs::path output = work / "golly.rle";
    fs::remove(output);
    const std::string command = quoted(BGOLLY) + " -q -q -m " + std::to_string(generations) + " -o " +
                                quoted(output) + " " + quoted(file) + " >/dev/null 2>&1";
    // Rules of more states, such as LifeHistory, come from golly's rule files.
    const std::string with_rule_files = quoted(BGOLLY) + " -q -q -a RuleLoader -s " + quoted(RULES) + " -m " +
                                        std::to_string(generations) + " -o " + quoted(output) + " " + quoted(file) +
                                        " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && std::system(with_rule_files.c_str()) != 0) return false;
    std::ifstream in(output);
    std::string line;
    while (std::getline(in, line) && line.starts_with('#')) {
    }
    reading = GollyReading{};
    char rule[256] = "";
    if (std::sscanf(line.c_str(), "x = %d, y = %d, rule = %255s", &reading.width, &reading.height, rule) != 3)
        return false;
    reading.rule = rule;
    if (reading.rule != "B3/S23" || reading.width > 320 || reading.height > 200) return true;
    int x = 0;
    int y = 0;
    int count = 0;
    for (char c; in.get(c) && c != '!';) {
        if (c >= '0' && c <= '9') {
            count = count * 10 + (c - '0');
            continue;
        }
        const int run = count == 0 ? 1 : count;
        count = 0;
        if (c == 'b') x += run;
        if (c == '$') {
            y += run;
            x = 0;
        }
        if (c == 'o')
            for (int i = 0; i < run; ++i) reading.cells.emplace_back(x++, y);
    }
    std::sort(reading.cells.begin(), reading.cells.end());
    return true;
}

Cells sorted_shape(Cells cells) {
    int left = 1 << 30;
    int top = 1 << 30;
    for (const auto& [x, y] : cells) {
        left = std::min(left, x);
        top = std::min(top, y);
    }
    for (auto& [x, y] : cells) {
        x -= left;
        y -= top;
    }
    std::sort(cells.begin(), cells.end());
    return cells;
}

class GollyCollection : public EngineTest {
protected:
    fs::path work;

    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/ostrl-golly-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work = pattern;
    }
    void TearDown() override {
        fs::remove_all(work);
        EngineTest::TearDown();
    }

    // The pattern centred, as import places it, after `GENERATIONS` of the
    // program's own step; false when a cell reached the field's edge, where
    // the ring's seams make it differ from an open plane.
    bool run_on_the_ring(const Pattern& pattern, Cells& result) {
        const int left = (320 - pattern.width) / 2;
        const int top = (200 - pattern.height) / 2;
        std::vector<int> offsets;
        for (const auto& [x, y] : pattern.cells) offsets.push_back((top + y) * 320 + left + x);
        set_live(offsets);
        for (int generation = 0; generation < GENERATIONS; ++generation) {
            next_generation();
            for (int i = 0; i < 320; ++i)
                if (A_CELLS[i] != 0 || A_CELLS[199 * 320 + i] != 0) return false;
            for (int row = 0; row < 200; ++row)
                if (A_CELLS[row * 320] != 0 || A_CELLS[row * 320 + 319] != 0) return false;
        }
        result.clear();
        for (int offset : nonzero_cells()) result.emplace_back(offset % 320, offset / 320);
        result = sorted_shape(result);
        return true;
    }
};

TEST_F(GollyCollection, ImportsWhatGollyReadsAsLifeThatFitsAndRefusesTheRest) {
    if (!fs::exists(BGOLLY) || !fs::is_directory(COLLECTION))
        GTEST_SKIP() << "Debian's golly package is not installed (scripts/install-deps --with-golly)";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(COLLECTION)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".rle" || extension == ".lif" || extension == ".life" || extension == ".cells")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 100u) << "the collection is not where it was";

    int imported = 0;
    int too_large = 0;
    int other_rule = 0;
    int same_after_run = 0;
    int met_the_edge = 0;
    std::map<std::string, int> formats;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        GollyReading golly;
        ASSERT_TRUE(golly_read(file, 0, work, golly)) << "bgolly cannot read it";
        Pattern pattern;
        std::string error;
        const bool read = read_pattern_file(file.string(), pattern, error);
        if (golly.rule != "B3/S23") {
            EXPECT_FALSE(read) << "golly reads rule " << golly.rule;
            EXPECT_FALSE(is_too_large_error(error)) << error;
            ++other_rule;
            continue;
        }
        if (golly.width > 320 || golly.height > 200) {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, file.string() + ": " + std::to_string(golly.width) + " x " +
                                 std::to_string(golly.height) + " does not fit the 320 x 200 field");
            ++too_large;
            continue;
        }
        ASSERT_TRUE(read) << error;
        ++imported;
        ++formats[file.extension().string()];
        Cells ours = pattern.cells;
        std::sort(ours.begin(), ours.end());
        EXPECT_EQ(ours, golly.cells);
        EXPECT_EQ(pattern.width, golly.width);
        EXPECT_EQ(pattern.height, golly.height);

        Cells ring;
        if (!run_on_the_ring(pattern, ring)) {
            ++met_the_edge;
            continue;
        }
        GollyReading later;
        ASSERT_TRUE(golly_read(file, GENERATIONS, work, later));
        ASSERT_EQ(later.rule, "B3/S23");
        EXPECT_EQ(ring, later.cells) << "after " << GENERATIONS << " generations";
        ++same_after_run;
    }
    std::cout << "[ golly    ] " << files.size() << " files: " << imported << " imported (";
    for (const auto& [extension, count] : formats) std::cout << " " << count << " " << extension;
    std::cout << " ), " << too_large << " refused as too large, " << other_rule
              << " refused for another rule or grid; of those imported " << same_after_run
              << " the same as golly after " << GENERATIONS << " generations, " << met_the_edge
              << " met the field's edge first\n";
    EXPECT_GT(imported, 0);
}

}  // namespace
