// SPDX-License-Identifier: MIT
// Reviewed golden files: OSTREL_UPDATE_GOLDEN=1 rewrites them; look at every
// one before committing.
#pragma once

#include <string>

// The golden file's path in tests/golden.
std::string golden_path(const std::string& name);
bool updating_golden();
void expect_golden_text(const std::string& text, const std::string& name);
