// SPDX-License-Identifier: MIT
// The rules of pattern files read as golly's bgolly reads them: every
// spelling that golly names B3/S23 is Life here, every one it names
// B3/S23:T320,200+1 (or runs as that ring) is this field, and nothing else
// is either; and this field's ring is the ring golly runs under that name.
// Skipped where Debian's golly package is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "tools/pattern_formats.h"

namespace {

namespace fs = std::filesystem;

const fs::path BGOLLY = "/usr/bin/bgolly";
// The rules folder golly reads named rules from, "Life" among them.
const fs::path GOLLY_RULES = "/usr/share/golly/Rules";

enum class Reading { LIFE, THIS_FIELD, REFUSED };

class GollyRules : public EngineTest {
protected:
    fs::path work;

    void SetUp() override {
        EngineTest::SetUp();
        if (!fs::exists(BGOLLY) || !fs::exists(GOLLY_RULES / "Life.rule"))
            GTEST_SKIP() << "Debian's golly package is not installed";
        char pattern[] = "/tmp/ostrl-golly-rules-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work = pattern;
    }
    void TearDown() override {
        if (!work.empty()) fs::remove_all(work);
        EngineTest::TearDown();
    }

    // bgolly's output for an RLE file after `generations`: its header line
    // and its runs; empty when golly refuses the file. As golly opens a file,
    // a rule its own algorithm refuses is looked for in the rules folder.
    std::vector<std::string> golly_output(const std::string& rle, int generations) {
        const fs::path input = work / "in.rle";
        const fs::path output = work / "out.rle";
        std::ofstream(input, std::ios::binary) << rle;
        fs::remove(output);
        const std::string command = BGOLLY.string() + " -q -q -s " + GOLLY_RULES.string() + "/ -m " +
                                    std::to_string(generations) + " -o " + output.string() + " " + input.string() +
                                    " >/dev/null 2>&1";
        const std::string from_rules_folder = BGOLLY.string() + " -q -q -a RuleLoader -s " + GOLLY_RULES.string() +
                                              "/ -m " + std::to_string(generations) + " -o " + output.string() + " " +
                                              input.string() + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 && std::system(from_rules_folder.c_str()) != 0) return {};
        std::ifstream in(output);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.starts_with('#')) lines.push_back(line);
        return lines;
    }

    // A glider under the rule, as golly and as the reader take it: Life,
    // this field, or refused (another rule or grid, or no rule at all).
    static std::string glider_under(const std::string& rule) {
        return "#CXRLE Pos=0,0\nx = 3, y = 3, rule = " + rule + "\nbo$2bo$3o!\n";
    }

    Reading golly_reading(const std::string& rule) {
        const std::vector<std::string> lines = golly_output(glider_under(rule), 0);
        if (lines.empty()) return Reading::REFUSED;
        const std::string header = lines.front();
        const std::string named = header.substr(header.find("rule = ") + 7);
        if (named == "B3/S23" || named == "Life") return Reading::LIFE;
        // Golly keeps the sign of a shift as written, but -199 rows on 200
        // runs as +1 does.
        if (named == "B3/S23:T320,200+1" || named == "B3/S23:T320,200-199" || named == "Life:T320,200+1" ||
            named == "Life:T320,200-199")
            return Reading::THIS_FIELD;
        return Reading::REFUSED;
    }

    static Reading our_reading(const std::string& rule) {
        Pattern pattern;
        std::string error;
        if (!parse_rle(glider_under(rule), "t", pattern, error)) return Reading::REFUSED;
        return pattern.on_field ? Reading::THIS_FIELD : Reading::LIFE;
    }
};

TEST_F(GollyRules, EverySpellingIsReadAsGollyReadsIt) {
    const std::vector<std::string> births = {"3", "33", "3-", "3cekainyqjr", "3rjqyniakec", "3-r", "3r", "36", "",
                                             "2", "3ce", "03"};
    const std::vector<std::string> survivals = {"23",  "32",     "223",       "2-3",    "2cekain3", "2-c3",
                                                "2c3", "3",      "238",       "23-",    "2-cekain3", "1-ce23",
                                                "0-23", "2c2-e3", "2-cekain23", "2cc3", "2z3",      "2-c-e3"};
    std::vector<std::string> rules;
    for (const std::string& birth : births)
        for (const std::string& survival : survivals) {
            rules.push_back("B" + birth + "/S" + survival);
            rules.push_back("b" + birth + "s" + survival);
            rules.push_back("S" + survival + "/b" + birth);
            rules.push_back("s" + survival + "B" + birth);
            if (birth.find_first_not_of("0123456789") == std::string::npos &&
                survival.find_first_not_of("0123456789") == std::string::npos)
                rules.push_back(survival + "/" + birth);
        }
    for (const char* grid :
         {":T320,200+1", ":t320,200+201", ":T320,200-199", ":T320+0,200+1", ":T0320,0200+01", ":T320,200",
          ":T320,200+2", ":T320+1,200", ":T0,0", ":P0,0", ":p320,200+1", ":T100,100", ":S320", ":", ":T320,200+1,",
          ":T320,200+1:"})
        for (const char* life : {"B3/S23", "23/3", "s23b3"}) rules.push_back(std::string(life) + grid);
    for (const char* other : {"B3/S23V", "B3/S23H", "B3/S23/2", "B3//S23", "23", "B3", "S23", "/", "W110",
                                     "B3_S23", "B3/S2-a3", "3/23", "B3/S239", "B3S23S"})
        rules.push_back(other);
    // Golly's rules folder names Life, exactly so written.
    for (const char* named : {"Life", "life", "LIFE", "Life:T320,200+1", "Life:T320,200-199", "Life:T320,200",
                              "Life:P0,0", "Life:T0,0", "Life:T10,10", "Life:", "LifeHistory", "Lif", "Life/"})
        rules.push_back(named);
    ASSERT_GT(rules.size(), 800u);
    int life = 0;
    for (const std::string& rule : rules) {
        SCOPED_TRACE(rule);
        const Reading golly = golly_reading(rule);
        EXPECT_EQ(static_cast<int>(our_reading(rule)), static_cast<int>(golly)) << "0 Life, 1 this field, 2 refused";
        life += golly == Reading::LIFE;
    }
    EXPECT_GT(life, 100);
}

TEST_F(GollyRules, TheFieldsRingRunsInGollyAsOnTheField) {
    // A soup over the whole field, exported as the tool writes it and run
    // by golly under the rule the export names, and by the program.
    std::mt19937 random(26);
    std::vector<uint8_t> field(64000, 0);
    std::vector<int> live;
    for (int i = 0; i < 64000; ++i)
        if (random() % 3 == 0) {
            field[static_cast<size_t>(i)] = 0x80;
            live.push_back(i);
        }
    constexpr int GENERATIONS = 60;
    const std::vector<std::string> golly = golly_output(field_to_rle(field, "soup"), GENERATIONS);
    ASSERT_FALSE(golly.empty());
    ASSERT_NE(golly.front().find("rule = B3/S23:T320,200+1"), std::string::npos) << golly.front();
    std::string runs;
    for (size_t i = 1; i < golly.size(); ++i) runs += golly[i];
    Pattern from_golly;
    std::string error;
    ASSERT_TRUE(parse_rle(golly.front() + "\n" + runs + "\n", "golly", from_golly, error)) << error;

    set_live(live);
    for (int generation = 0; generation < GENERATIONS; ++generation) next_generation();
    Pattern ours;
    std::vector<uint8_t> after(64000, 0);
    for (int offset : nonzero_cells()) after[static_cast<size_t>(offset)] = 0x80;
    ASSERT_TRUE(parse_rle(field_to_rle(after, "after"), "ours", ours, error)) << error;
    EXPECT_EQ(ours.width, from_golly.width);
    EXPECT_EQ(ours.height, from_golly.height);
    EXPECT_EQ(ours.cells, from_golly.cells);
}

}  // namespace
