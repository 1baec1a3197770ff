// SPDX-License-Identifier: MIT
#include "library/image_buffers.h"

// Defines the two shared buffer pointers, which start out null.
uint8_t* image_buffer = nullptr;
uint8_t* squish_b = nullptr;
