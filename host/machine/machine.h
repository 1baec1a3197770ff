// SPDX-License-Identifier: MIT
// The emulated PC behind screens/pc.h: the state both hosts share, and the
// seam through which a host supplies input, time and its periodic work.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "screens/pc.h"

// What a host provides. The machine calls it from the PC services the
// program uses anyway, so a host never needs a thread of its own.
class Host {
public:
    virtual ~Host() = default;
    // At the start of every input service and mode switch: a host's own work
    // (script items that run at once, window events, presenting a frame).
    virtual void service() {}
    // At every key test, after service(): where a host caps the speed of
    // the program's polling loops.
    virtual void pace_key_test() {}
    // Put keystrokes into machine.keyboard. With wait set the host must leave
    // at least one there (or end the run); without it, it may leave none.
    virtual void feed_keyboard(bool wait) = 0;
    // Before the mouse motion counters are read.
    virtual void feed_mouse() {}
    // One console line with the console's echo; false at the end of input.
    virtual bool read_line(std::string& line) = 0;
    virtual uint32_t clock_ms() = 0;
    virtual uint32_t bios_ticks() = 0;
    virtual int64_t calendar_time() = 0;
};

// Told what the program read from the machine, in the order it read it: a
// recording of a session listens here (the host only feeds the machine, and
// cannot tell what the program took of it).
class ReadListener {
public:
    virtual ~ReadListener() = default;
    // A key test and its answer.
    virtual void key_tested(bool found) = 0;
    // A keystroke the BIOS read took out of the buffer.
    virtual void key_read(uint16_t keystroke) = 0;
    // What a read of the motion counters found (also when it found nothing).
    virtual void mouse_read(int32_t dx, int32_t dy) = 0;
    // A console line; got is false at the end of input (line then holds
    // what the host had, the console's Ctrl+Z, say).
    virtual void line_read(bool got, const std::string& line) = 0;
    virtual void clock_read(uint32_t ms) = 0;
    virtual void ticks_read(uint32_t ticks) = 0;
    virtual void calendar_read(int64_t seconds) = 0;
};

// One DOS memory block of the arena.
struct DosBlock {
    uint16_t segment;
    uint32_t paragraphs;
    bool used;
};

struct Machine {
    Host* host = nullptr;
    ReadListener* listener = nullptr;  // none: nobody records

    uint8_t video_mode = MODE_START_TEXT;
    // The generation step draws into it with whole-vector stores, which
    // cost twice as much where they cross a cache line.
    alignas(64) std::array<uint8_t, SCREEN_PIXELS> vga{};
    std::array<std::array<uint8_t, 3>, 256> dac{};
    std::array<uint8_t, TEXT_COLUMNS * TEXT_ROWS * 2> text{};
    uint8_t cursor_row = 0;
    uint8_t cursor_column = 0;
    bool cursor_visible = true;

    // BIOS keystrokes: scan code * 256 + character code.
    std::deque<uint16_t> keyboard;

    bool mouse_driver = true;
    int32_t mouse_mickeys_x = 0;
    int32_t mouse_mickeys_y = 0;

    // Conventional memory from segment arena_segment on, in paragraphs.
    uint16_t arena_segment = 0x1000;
    std::vector<uint8_t> arena;
    std::vector<DosBlock> blocks;

    uint32_t rand_state = 1;
};

extern Machine machine;

// Conventional memory a 640 KiB DOS machine leaves a program of this size.
constexpr uint32_t DEFAULT_DOS_MEMORY = 560 * 1024;

// Sets the machine to its power-on state: start text mode, blank text memory,
// an arena of dos_memory bytes (whole paragraphs), the host installed, no
// listener.
void machine_reset(Host* host, uint32_t dos_memory, bool mouse_driver);

bool is_text_mode(uint8_t mode);

// The console's echo of one character at the text cursor (carriage return,
// line feed and backspace as the console handles them; the screen scrolls).
void console_echo(char character);
