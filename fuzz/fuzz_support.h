// SPDX-License-Identifier: MIT
// What the fuzz targets share: a machine with a host that gives no input,
// the program's global buffers at the sizes start-up allocates them, and a
// check that stops the run as a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "control/program_main.h"
#include "engine/cells.h"
#include "host/machine/machine.h"
#include "library/image_buffers.h"
#include "screens/pc.h"
#include "screens/text_screen.h"
#include "screens/zoom.h"

namespace fuzz {

// A property the code under test promises failed: abort, so that libFuzzer
// keeps the input as a crash.
[[noreturn]] inline void broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, what);
    std::abort();
}
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : ::fuzz::broken(#condition, __FILE__, __LINE__))

// Nothing the library or packing code reads needs input: every request for
// it ends the input. A fixed clock keeps runs deterministic.
class QuietHost : public Host {
public:
    void feed_keyboard(bool wait) override {
        if (wait) broken("the code under test waited for a key", __FILE__, __LINE__);
    }
    bool read_line(std::string&) override { return false; }
    uint32_t clock_ms() override { return 1; }
    uint32_t bios_ticks() override { return 0; }
    int64_t calendar_time() override { return 0; }
};

// Each buffer its own allocation of exactly the size start-up asks for, so
// that AddressSanitizer sees a step past any of them (in the program they
// share the DOS arena, where such a step would go unnoticed).
struct ProgramBuffers {
    static constexpr size_t FIELD_BLOCK_BYTES = static_cast<size_t>(FIELD_PARAGRAPHS) * 16;

    QuietHost host;
    std::unique_ptr<uint8_t[]> cells{new uint8_t[FIELD_BLOCK_BYTES]};
    std::unique_ptr<uint16_t[]> alive{new uint16_t[ALIVE_CAPACITY]};
    std::unique_ptr<uint16_t[]> exist{new uint16_t[EXIST_CAPACITY]};
    std::unique_ptr<uint8_t[]> backup{new uint8_t[FIELD_BLOCK_BYTES]};
    std::unique_ptr<uint8_t[]> stream{new uint8_t[IMAGE_BUFFER_BYTES]};
    std::unique_ptr<uint8_t[]> plane{new uint8_t[SQUISH_B_BYTES]};

    ProgramBuffers() {
        machine_reset(&host, DEFAULT_DOS_MEMORY, false);
        set_video_mode(MODE_VGA_256);
        A_CELLS = cells.get();
        A_ALIVE = alive.get();
        A_EXIST = exist.get();
        A_BACKUP = backup.get();
        image_buffer = stream.get();
        squish_b = plane.get();
        draw_target = vga_frame_buffer();
        engine_picture = vga_frame_buffer();
        zoom_on = false;
        clear();
    }

    // Every input starts from the same contents, as after start-up.
    void clear() {
        std::memset(cells.get(), 0, FIELD_BLOCK_BYTES);
        std::memset(alive.get(), 0, ALIVE_CAPACITY * sizeof(uint16_t));
        std::memset(exist.get(), 0, EXIST_CAPACITY * sizeof(uint16_t));
        std::memset(backup.get(), 0, FIELD_BLOCK_BYTES);
        std::memset(stream.get(), 0, IMAGE_BUFFER_BYTES);
        std::memset(plane.get(), 0, SQUISH_B_BYTES);
        std::memset(vga_frame_buffer(), 0, SCREEN_PIXELS);
        live_cells = 0;
    }
};

// Made on first use and kept for the whole process.
inline ProgramBuffers& program_buffers() {
    static ProgramBuffers* buffers = new ProgramBuffers;
    return *buffers;
}

}  // namespace fuzz
