// SPDX-License-Identifier: MIT
// Name prompts in the window: a console line typed with echo and Backspace.
#include <gtest/gtest.h>

#include "host/sdl/sdl_host.h"

namespace {

class WindowConsoleLine : public ::testing::Test {
protected:
    // The window opens only when the program first shows something; typed
    // keys already in the BIOS buffer need none.
    SdlHost host{WindowOptions{}, ConsoleFont{}, "."};
    void SetUp() override {
        machine_reset(&host, DEFAULT_DOS_MEMORY, false);
        machine.video_mode = MODE_TEXT_80x25;
        set_cursor_position(16, 44);
    }
    void type(const std::string& text) {
        for (char c : text) machine.keyboard.push_back(static_cast<uint16_t>(static_cast<uint8_t>(c)));
    }
    std::string screen_row(int row, int from, int count) const {
        std::string out;
        for (int i = 0; i < count; ++i) out += static_cast<char>(machine.text[(row * 80 + from + i) * 2]);
        return out;
    }
};

TEST_F(WindowConsoleLine, EchoesAndEditsWithBackspace) {
    type("GLIDEX\bR\r");
    std::string line;
    ASSERT_TRUE(host.read_line(line));
    EXPECT_EQ(line, "GLIDER");
    EXPECT_EQ(screen_row(16, 44, 7), "GLIDER ");
    EXPECT_EQ(machine.cursor_row, 17);
    EXPECT_EQ(machine.cursor_column, 0);
}

TEST_F(WindowConsoleLine, BackspaceStopsAtTheStartAndExtendedKeysAreIgnored) {
    type("\b\bA");
    machine.keyboard.push_back(0x48E0);  // grey Up
    machine.keyboard.push_back(0x3B00);  // F1
    type("\r");
    std::string line;
    ASSERT_TRUE(host.read_line(line));
    EXPECT_EQ(line, "A");
    EXPECT_EQ(screen_row(16, 43, 3), " A ");  // nothing before the prompt's cursor was erased
}

TEST_F(WindowConsoleLine, CtrlZAloneEndsTheInput) {
    type("\x1A\r");
    std::string line;
    EXPECT_FALSE(host.read_line(line));
}

}  // namespace
