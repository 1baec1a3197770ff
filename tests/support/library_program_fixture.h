// SPDX-License-Identifier: MIT
// The program's buffers with a library of its own in a fresh directory, on
// the host a test drives its keys with: for the library's commands as a
// user meets them. The file fault seam is cleared before and after.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "library/file_faults.h"
#include "library/image_buffers.h"
#include "library/library_files.h"
#include "tests/support/program_fixture.h"

class LibraryProgramFixture : public ProgramFixture {
protected:
    std::vector<uint8_t> image_bytes = std::vector<uint8_t>(IMAGE_BUFFER_BYTES, 0);
    std::vector<uint8_t> squish_bytes = std::vector<uint8_t>(SQUISH_B_BYTES, 0);
    std::string dir;  // the library's, empty until the test writes one

    // The host the program reads its keys and lines from.
    virtual Host& keys_host() = 0;

    void SetUp() override {
        ProgramFixture::SetUp();
        machine_reset(&keys_host(), DEFAULT_DOS_MEMORY, true);
        set_video_mode(MODE_VGA_256);
        image_buffer = image_bytes.data();
        squish_b = squish_bytes.data();
        char pattern[] = "/tmp/ostrl-library-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        clear_file_fault();
    }
    void TearDown() override {
        clear_file_fault();
        locate_library(nullptr);
        std::error_code error;
        std::filesystem::remove_all(dir, error);
        image_buffer = nullptr;
        squish_b = nullptr;
        ProgramFixture::TearDown();
    }
};
