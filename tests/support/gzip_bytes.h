// SPDX-License-Identifier: MIT
// Text compressed as gzip writes it, for the tests of compressed pattern files.
#pragma once

#include <string>

// One gzip member holding the text.
std::string gzip_of(const std::string& text);
