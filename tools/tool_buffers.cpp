// SPDX-License-Identifier: MIT
#include "tools/tool_buffers.h"

#include <cstddef>

#include "engine/cells.h"
#include "library/image_buffers.h"

namespace {

// The sizes the program allocates at start-up: the library code relies on
// them (a change copies through A_ALIVE, packing uses the slack of squish_b).
constexpr std::size_t CELLS_BLOCK_BYTES = 64032;

}  // namespace

LibraryBuffers::LibraryBuffers()
    : cells_(CELLS_BLOCK_BYTES, 0),
      alive_(ALIVE_CAPACITY, 0),
      plane_(SQUISH_B_BYTES, 0),
      stream_(IMAGE_BUFFER_BYTES, 0),
      previous_cells_(A_CELLS),
      previous_alive_(A_ALIVE),
      previous_plane_(squish_b),
      previous_stream_(image_buffer) {
    A_CELLS = cells_.data();
    A_ALIVE = alive_.data();
    squish_b = plane_.data();
    image_buffer = stream_.data();
}

LibraryBuffers::~LibraryBuffers() {
    A_CELLS = previous_cells_;
    A_ALIVE = previous_alive_;
    squish_b = previous_plane_;
    image_buffer = previous_stream_;
}
