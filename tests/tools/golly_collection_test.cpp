// SPDX-License-Identifier: MIT
// Every Life pattern of the collection that Debian's golly package ships,
// read by the tool and by golly's own bgolly: what golly reads as Life and
// finds small enough for the field must import with the very same cells,
// and run on the ring as golly runs it on its plane for 100 generations
// while it keeps away from the field's edges; what is larger must be
// refused as too large, and what golly reads with another rule or grid must
// be refused: its plain files, its macrocell files and its compressed ones.
// Skipped where the package is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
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
const fs::path PATTERNS = "/usr/share/golly/Patterns";
// Life, the large and long-lived Life patterns, and Life's kin of other rules.
const char* const COLLECTIONS[] = {"Life", "HashLife", "Life-Like"};
const fs::path RULES = "/usr/share/golly/Rules/";
constexpr int GENERATIONS = 100;

struct GollyReading {
    int64_t width = 0;
    int64_t height = 0;
    std::string rule;
    Cells cells;  // sorted; read only for Life within the field's size
};

std::string quoted(const fs::path& path) {
    std::string out = "'";
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The name without .gz, the extension that says the format.
std::string inner_name(const fs::path& file) {
    std::string name = file.filename().string();
    if (name.ends_with(".gz")) name.resize(name.size() - 3);
    return name;
}

bool is_pattern_file(const fs::path& file) {
    const std::string extension = fs::path(inner_name(file)).extension().string();
    return extension == ".rle" || extension == ".lif" || extension == ".life" || extension == ".cells" ||
           extension == ".mc";
}

// bgolly on the file with each of its algorithms in turn until one reads
// it: QuickLife (which reads no macrocell and writes none), HashLife, and
// golly's rule files for rules of more states, such as LifeHistory.
bool run_bgolly(const fs::path& file, const std::string& arguments, const fs::path& log, bool writes_macrocell) {
    std::vector<std::string> algorithms;
    if (!inner_name(file).ends_with(".mc") && !writes_macrocell) algorithms.push_back("QuickLife");
    algorithms.push_back("HashLife");
    algorithms.push_back("RuleLoader -s " + quoted(RULES));
    for (const std::string& algorithm : algorithms) {
        const std::string command =
            quoted(BGOLLY) + " -a " + algorithm + " " + arguments + " " + quoted(file) + " >" + quoted(log) + " 2>&1";
        if (std::system(command.c_str()) == 0) return true;
    }
    return false;
}

// What golly reads: its box (bgolly's "edges" command, which is quick even
// for the largest trees, where writing them as RLE is not), its rule, and,
// for a two-state pattern that fits the field, its cells after
// `generations` ("b", "o", "$", counts).
bool golly_read(const fs::path& file, int generations, const fs::path& work, GollyReading& reading) {
    reading = GollyReading{};
    const fs::path log = work / "golly.log";
    const fs::path output = work / "golly.rle";
    bool fits = true;
    if (generations == 0) {
        const fs::path script = work / "edges.txt";
        std::ofstream(script) << "edges\n";
        if (!run_bgolly(file, "--exec " + quoted(script), log, false)) return false;
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line) && !line.starts_with("Bounding box ")) {
        }
        line.erase(std::remove(line.begin(), line.end(), ','), line.end());
        long long left = 0, top = 0, right = 0, bottom = 0;
        if (std::sscanf(line.c_str(), "Bounding box %lld %lld .. %lld %lld", &left, &top, &right, &bottom) != 4)
            return false;
        reading.width = std::max(0LL, right - left + 1);
        reading.height = std::max(0LL, bottom - top + 1);
        fits = reading.width <= 320 && reading.height <= 200;
    }
    if (!fits) {
        // The rule alone, from the #R line of the tree golly writes.
        const fs::path tree = work / "golly.mc";
        fs::remove(tree);
        if (!run_bgolly(file, "-q -q -m 0 -o " + quoted(tree), log, true)) return false;
        std::ifstream in(tree);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("#R ")) reading.rule = line.substr(3) == "Life" ? "B3/S23" : line.substr(3);
        return !reading.rule.empty();
    }
    fs::remove(output);
    if (!run_bgolly(file, "-q -q -m " + std::to_string(generations) + " -o " + quoted(output), log, false))
        return false;
    std::ifstream in(output);
    std::string line;
    while (std::getline(in, line) && line.starts_with('#')) {
    }
    char rule[256] = "";
    long long width = 0;
    long long height = 0;
    if (std::sscanf(line.c_str(), "x = %lld, y = %lld, rule = %255s", &width, &height, rule) != 3) return false;
    reading.width = width;
    reading.height = height;
    reading.rule = rule;
    // The rule file golly's rules folder holds for Life is B3/S23 by name.
    if (reading.rule == "Life") reading.rule = "B3/S23";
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
            const uint8_t* const field = field_cells();
            for (int i = 0; i < 320; ++i)
                if (field[i] != 0 || field[199 * 320 + i] != 0) return false;
            for (int row = 0; row < 200; ++row)
                if (field[row * 320] != 0 || field[row * 320 + 319] != 0) return false;
        }
        result.clear();
        for (int offset : nonzero_cells()) result.emplace_back(offset % 320, offset / 320);
        result = sorted_shape(result);
        return true;
    }
};

TEST_F(GollyCollection, ImportsWhatGollyReadsAsLifeThatFitsAndRefusesTheRest) {
    if (!fs::exists(BGOLLY) || !fs::is_directory(PATTERNS / "Life"))
        GTEST_SKIP() << "Debian's golly package is not installed (scripts/install-deps --with-golly)";
    std::vector<fs::path> files;
    for (const char* collection : COLLECTIONS)
        for (const auto& entry : fs::recursive_directory_iterator(PATTERNS / collection))
            if (entry.is_regular_file() && is_pattern_file(entry.path())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 180u) << "the collection is not where it was";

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
        ++formats[fs::path(inner_name(file)).extension().string() + (file.extension() == ".gz" ? ".gz" : "")];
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
