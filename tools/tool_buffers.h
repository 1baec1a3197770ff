// SPDX-License-Identifier: MIT
// The program's global buffers that the library code works in, owned by
// one run of the tool and handed back when it ends.
#pragma once

#include <cstdint>
#include <vector>

class LibraryBuffers {
public:
    LibraryBuffers();
    ~LibraryBuffers();
    LibraryBuffers(const LibraryBuffers&) = delete;
    LibraryBuffers& operator=(const LibraryBuffers&) = delete;

private:
    std::vector<uint8_t> cells_;
    std::vector<uint16_t> alive_;
    std::vector<uint8_t> plane_;
    std::vector<uint8_t> stream_;
    uint8_t* previous_cells_;
    uint16_t* previous_alive_;
    uint8_t* previous_plane_;
    uint8_t* previous_stream_;
};
