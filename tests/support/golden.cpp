// SPDX-License-Identifier: MIT
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

// Compares text with a stored file byte for byte, rewriting that file first when the environment
// variable is set.
std::string golden_path(const std::string& name) { return std::string(GOLDEN_DIRECTORY) + "/" + name; }

bool updating_golden() { return std::getenv("OSTREL_UPDATE_GOLDEN") != nullptr; }

void expect_golden_text(const std::string& text, const std::string& name) {
    // The temporary stream closes here, so the read below sees the new contents.
    if (updating_golden()) std::ofstream(golden_path(name), std::ios::binary) << text;
    std::ifstream file(golden_path(name), std::ios::binary);
    const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, golden) << name;
}
