// SPDX-License-Identifier: MIT
// The window host for real, as the window tests drive it: a virtual X
// server of the test's own, ostrl115 in a fresh directory (its library's
// too), keys sent with xdotool.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <string>

#include "tests/support/png_reader.h"

// A shell command's exit status (-1 when it did not exit).
int shell(const std::string& command);
std::string read_file(const std::string& path);
// What a command prints on standard output, without the last line break.
std::string shell_output(const std::string& command);

class WindowTest : public ::testing::Test {
protected:
    std::string directory;  // the program's, with a link to it
    std::string display;
    pid_t server = -1;

    void SetUp() override;
    void TearDown() override;

    // The command in the program's directory on the test's display. Every
    // tool gets a time limit, so a window that never appears fails the
    // test instead of hanging it.
    std::string in_display(const std::string& command) const;
    // Starts the program in the background and waits for its window; its
    // status lands in status.txt, its output in out.txt and err.txt.
    void start_program(const std::string& arguments);
    std::string final_status() const;
    // Typed through XTEST into the focused window, as a keyboard types.
    int keys(const std::string& names) const;
    std::string title() const;
    // The program's own screenshot (Ctrl+F5) of its 320 x 200 picture.
    bool program_screenshot(RgbImage& image);
    int screenshots = 0;
};
