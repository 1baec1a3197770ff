// SPDX-License-Identifier: MIT
// The command line: idle mode letter, the three numbers and their defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/settings.h"

namespace {

// Feeds command lines to the settings reader and compares the four globals it sets with the values
// each case expects. The test builds an argv like the one main receives, with the program's name
// first, and calls read_settings on it. Two smaller tests cover the number parser and the request
// for usage on their own.
struct SettingsCase {
    std::vector<std::string> parameters;
    uint8_t idle_mode;
    uint16_t dull_delay;
    uint8_t density;
    uint8_t rand_size;
};

class SettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTest, ReadsTheParameters) {
    const SettingsCase& c = GetParam();
    std::vector<std::string> words{"OSTRL115.EXE"};
    words.insert(words.end(), c.parameters.begin(), c.parameters.end());
    std::vector<char*> argv;
    // The loop must go by reference: argv points into the strings of `words`, and `words` may not
    // grow after this.
    for (std::string& word : words) argv.push_back(word.data());
    // No case expects 99, so a result of 0 shows that the mode was really written.
    idle_mode = 99;
    read_settings(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(idle_mode, c.idle_mode);
    EXPECT_EQ(dull_delay, c.dull_delay);
    EXPECT_EQ(density, c.density);
    EXPECT_EQ(rand_size, c.rand_size);
}

// Numbers are cut to the size of their setting first, and a result of 0 then selects the default:
// 65537 becomes 1, 300 becomes 44, while 256 as density becomes 0 and so 4. "-1" wraps to 65535.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsTest,
    ::testing::Values(SettingsCase{{}, 0, 499, 4, 150},
                      SettingsCase{{"/I"}, 1, 499, 4, 150},
                      SettingsCase{{"-i"}, 1, 499, 4, 150},
                      SettingsCase{{"xI"}, 1, 499, 4, 150},
                      SettingsCase{{"/r", "10"}, 'R', 10, 4, 150},
                      SettingsCase{{"/F"}, 'F', 499, 4, 150},
                      SettingsCase{{"/T"}, 'T', 499, 4, 150},
                      SettingsCase{{"/x"}, 0, 499, 4, 150},
                      SettingsCase{{"I"}, 0, 499, 4, 150},  // only the second character counts
                      SettingsCase{{"/R", "0", "256", "0"}, 'R', 499, 4, 150},
                      SettingsCase{{"/R", "1", "300", "151"}, 'R', 1, 44, 151},
                      SettingsCase{{"/R", "65537", "1", "200"}, 'R', 1, 1, 200},
                      SettingsCase{{"/R", "65536", "x", "4abc"}, 'R', 499, 4, 4},
                      SettingsCase{{"/R", "  -1", "+7", "-106"}, 'R', 65535, 7, 150}));

TEST(ParseDecimal, ReadsLikeTheCLibrary) {
    EXPECT_EQ(parse_decimal("  42xyz"), 42);
    EXPECT_EQ(parse_decimal("-12"), -12);
    EXPECT_EQ(parse_decimal("+5"), 5);
    EXPECT_EQ(parse_decimal("abc"), 0);
    EXPECT_EQ(parse_decimal(""), 0);
    // A blank may come before the sign but not after it; parsing stops there with no digit read.
    EXPECT_EQ(parse_decimal("- 5"), 0);
}

TEST(Usage, OnlyAQuestionMarkSecondAsksForIt) {
    // Strings rather than literals, because argv needs pointers to writable characters.
    std::string program = "OSTRL115.EXE", slash_question = "/?", lone = "?", dash = "-?";
    char* with_slash[] = {program.data(), slash_question.data()};
    char* with_lone[] = {program.data(), lone.data()};
    char* with_dash[] = {program.data(), dash.data()};
    char* none[] = {program.data()};
    EXPECT_TRUE(asks_for_usage(2, with_slash));
    EXPECT_TRUE(asks_for_usage(2, with_dash));
    EXPECT_FALSE(asks_for_usage(2, with_lone));
    EXPECT_FALSE(asks_for_usage(1, none));
}

}  // namespace
