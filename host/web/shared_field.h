// SPDX-License-Identifier: MIT
// A field as a page address carries it: the packed stream of an image, as
// the library stores it.
#pragma once

#include <cstdint>
#include <vector>

// The field the program runs on, packed.
std::vector<uint8_t> pack_current_field();
