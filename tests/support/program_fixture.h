// SPDX-License-Identifier: MIT
// The program's buffers and globals for in-process tests, without start-up.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "state/settings.h"
#include "engine/cells.h"
#include "screens/pc.h"
#include "screens/text_screen.h"
#include "screens/zoom.h"
#include "tests/support/fake_host.h"

// Points the program's globals at buffers owned by the fixture, so a test can run engine and
// screen code directly. SetUp resets the machine on the fake host and sets the video mode, then
// attaches the buffers and zeroes the counters. A test can then call place to seed cells before it
// runs a step.
class ProgramFixture : public ::testing::Test {
protected:
    FakeHost host;
    std::vector<uint8_t> cells = std::vector<uint8_t>(64032, 0);
    std::vector<uint16_t> alive = std::vector<uint16_t>(ALIVE_CAPACITY, 0);
    std::vector<uint16_t> exist = std::vector<uint16_t>(EXIST_CAPACITY, 0);
    std::vector<uint8_t> backup = std::vector<uint8_t>(64032, 0);

    void SetUp() override {
        machine_reset(&host, DEFAULT_DOS_MEMORY, true);
        set_video_mode(MODE_VGA_256);
        A_CELLS = cells.data();
        A_ALIVE = alive.data();
        A_EXIST = exist.data();
        A_BACKUP = backup.data();
        // Both point at one frame buffer, the same one that place draws into.
        draw_target = vga_frame_buffer();
        engine_picture = vga_frame_buffer();
        zoom_on = false;
        births = deaths = live_cells = exist_count = 0;
        total_sites = 0;
        birth_colour = 16;
        idle_mode = IDLE_NOTHING;
        dull_delay = DEFAULT_DULL_DELAY;
    }
    void TearDown() override { A_BACKUP = nullptr; }

    // Live cells at (x, y), drawn in colour 128 as a loaded image shows them.
    void place(std::initializer_list<std::pair<int, int>> points) {
        // The point (3, 2) is offset 643 in both the field and the frame buffer.
        for (auto [x, y] : points) {
            A_CELLS[y * 320 + x] = CELL_ALIVE;
            vga_frame_buffer()[y * 320 + x] = 128;
        }
        // The loop changes only bytes and pixels, so the list of live cells is rebuilt from them.
        rebuild_alive();
    }
};
