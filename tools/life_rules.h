// SPDX-License-Identifier: MIT
// The rule a pattern file names, read as golly reads it: Life under every
// spelling golly takes for it, on an unbounded plane or on this field, the
// 320 x 200 helical ring (the bounded grid T320,200+1); anything else is
// another rule, which the readers refuse rather than run as Life.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/pattern_cells.h"

enum class RuleReading { LIFE, LIFE_ON_THIS_FIELD, LIFE_ON_ANOTHER_GRID, NOT_LIFE };

// One rule as a file writes it, without blanks: "B3/S23", "b3s23", "S23/B3",
// "23/3" (survival first), digits in any order or repeated, Hensel's letters
// that name every neighbourhood of a count ("B3/S2cekain3"), the rule name
// "Life" of golly's rules folder, and a bounded-grid suffix after ':'.
RuleReading read_rule(std::string_view rule);

// The one-line reason a reader gives for a rule that is not Life here:
// "rule B36/S23 is not Life (B3/S23)", or for Life on another grid
// "rule B3/S23:T100,100 names a grid other than this field (B3/S23:T320,200+1)".
std::string rule_refusal(std::string_view rule, RuleReading reading, std::string_view life_written = "B3/S23");

// The word that a rule line or header field gives, as golly takes it: from
// the first character that is not blank to the next blank.
std::string_view rule_word(std::string_view text, size_t& at);

// The #N (Life) and #R lines of Life 1.05 and 1.06 files, wherever they
// stand: the last one counts. False with the refusal of its rule in error.
bool check_life_rule_lines(const std::vector<TextLine>& lines, const std::string& source, std::string& error);
