// SPDX-License-Identifier: MIT
// The help page, its hidden lines and the status screen, as reviewed text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/e2e/headless_run.h"
#include "tests/support/golden.h"

namespace {


TEST(HelpE2e, PagesAsReviewed) {
    // A virtual clock makes the figures exact.
    const HeadlessRun run = run_headless(
        "wait 8\nkey F1\ndump text help.txt\nkey 0x00A8\ndump text hidden.txt\nkey x\n"
        "key h\nkey s\nwait 24\ndump text status.txt\nkey x\nkey Esc\n",
        {"--clock", "3", "--time", "77", "--dos-memory", "500000"}, {"/R", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    expect_golden_text(run.file("help.txt"), "help.txt");
    expect_golden_text(run.file("hidden.txt"), "help-hidden.txt");
    expect_golden_text(run.file("status.txt"), "status.txt");
}

}  // namespace
