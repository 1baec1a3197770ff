// SPDX-License-Identifier: MIT
// Imports of RLE files of this field whose runs carry the cells to the end
// of the range of an int or past it, found by fuzz/fuzz_patterns. The tool
// wrote far outside the field for the first kind and put the cells of the
// second, wrapped around, inside it. Both must be refused, leaving no
// library behind: cells far to the right as outside the field, cells far
// below as rows that the header's y does not have.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "library/library_files.h"
#include "tools/library_tool.h"

namespace {

namespace fs = std::filesystem;

struct FarCase {
    const char* what;
    const char* rle;
    const char* refusal;
};

const char* const OUTSIDE = "reaches beyond the 320 x 200 field";
const char* const BELOW_HEADER = "below the header's y = 1";

// "1000000000b" is the longest run a file may give; a few of them reach as
// far as any file needs. The header names this field, so Pos places them.
const FarCase FAR_CASES[] = {
    {"last column an int has",  // 1e9 + 160 + 1147483487 = INT_MAX
     "#CXRLE Pos=1000000000,-100\nx = 1, y = 1, rule = B3/S23:T320,200+1\n1000000000b147483487bo!\n", OUTSIDE},
    {"last row an int has",  // 1e9 + 100 + 1147483547 = INT_MAX
     "#CXRLE Pos=-160,1000000000\nx = 1, y = 1, rule = B3/S23:T320,200+1\n"
     "1000000000$147483547$o!\n", BELOW_HEADER},
    {"column 2^32 + 5, which wraps to 5",
     "#CXRLE Pos=0,-100\nx = 1, y = 1, rule = B3/S23:T320,200+1\n"
     "1000000000b1000000000b1000000000b1000000000b294967141bo!\n", OUTSIDE},
    {"row 2^32, which wraps to 0",
     "#CXRLE Pos=-160,0\nx = 1, y = 1, rule = B3/S23:T320,200+1\n"
     "1000000000$1000000000$1000000000$1000000000$294967196$o!\n", BELOW_HEADER},
};

void PrintTo(const FarCase& c, std::ostream* os) { *os << c.what; }

class FarImport : public ::testing::TestWithParam<FarCase> {
protected:
    fs::path dir;

    void SetUp() override {
        char pattern[] = "/tmp/ostrl-far-import-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override {
        fs::remove_all(dir);
        std::memset(pattern_table, 0, sizeof pattern_table);
        pattern_count = 0;
        locate_library(nullptr);
    }
};

TEST_P(FarImport, IsRefusedAsOutsideTheField) {
    const fs::path file = dir / "far.rle";
    std::ofstream(file, std::ios::binary) << GetParam().rle;
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        run_library_tool((dir / "ostrl115-lib").string(), {"import", file.string()}, out, err);
    EXPECT_EQ(status, TOOL_FAILURE) << out.str();
    EXPECT_NE(err.str().find(GetParam().refusal), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(dir / "OSTRL.DAT"));
    EXPECT_FALSE(fs::exists(dir / "OSTRL.NDX"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FarImport, ::testing::ValuesIn(FAR_CASES));

}  // namespace
