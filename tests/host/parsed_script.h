// SPDX-License-Identifier: MIT
// A script text as items, for the tests of the hosts that play scripts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/start/script.h"

inline std::vector<ScriptItem> parsed(const std::string& source) {
    std::vector<ScriptItem> items;
    std::string error;
    EXPECT_TRUE(parse_script(source, items, error)) << error;
    return items;
}
