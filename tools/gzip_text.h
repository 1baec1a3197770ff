// SPDX-License-Identifier: MIT
// Pattern files compressed with gzip (.rle.gz, .mc.gz), inflated in memory
// as golly reads them: member after member, what follows the last one
// passed over. Bytes that are not gzip are the text itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Far more than any pattern that fits the field needs, even with long
// comments; a small file that inflates beyond it is refused, not read.
constexpr size_t MOST_INFLATED_BYTES = size_t{64} << 20;

bool is_gzip(std::string_view bytes);
// The text that `compressed` holds; false with "source: ..." in error when
// it is damaged, cut short or more than `most` bytes once inflated, which
// is checked while inflating.
bool inflate_gzip(std::string_view compressed, size_t most, const std::string& source, std::string& text,
                  std::string& error);
