// SPDX-License-Identifier: MIT
// The PC services the program reaches the machine through: BIOS video and
// keyboard, the VGA adapter, the mouse driver, DOS memory blocks, the clocks
// and the C library's random numbers. host/machine implements this interface
// once; the window, the scripted headless host and the web page each feed it.
//
// One more seam reaches the platform: the pattern library's files, through
// library/file_io.h (POSIX open, pread, write, fsync, rename, unlink, stat and
// flock on the library's directory, all in library/file_io.cpp; Windows'
// own calls for the same in library/file_io_windows.cpp) and
// std::filesystem in locate_library (library/library_files.cpp), which finds
// the directory of the running program. A new host must give the program a
// POSIX-like file system for these. Besides the two, the program uses only
// the C++ standard library (standard output for the usage text and the
// benchmark, calendar time through the host). Nothing else of the platform
// is used by the program.
#pragma once

#include <cstdint>

// Video modes the program sets.
constexpr uint8_t MODE_TEXT_80x25 = 0x02;
constexpr uint8_t MODE_START_TEXT = 0x03;  // what DOS leaves the screen in
constexpr uint8_t MODE_VGA_256 = 0x13;
constexpr uint8_t MODE_VGA_256_KEEP = 0x93;  // 0x13 with memory kept

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;
constexpr int SCREEN_PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT;
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;

// BIOS video (interrupt 0x10). Mode 0x13 clears the frame buffer and loads the
// default 256-colour palette; 0x93 only loads the palette; text modes fill
// text memory with blanks in attribute 7 and show the cursor at row 0, column 0.
void set_video_mode(uint8_t mode);
uint8_t get_video_mode();
void set_cursor_position(uint8_t row, uint8_t column);
void hide_cursor();

// One DAC entry, components 0 to 63 (ports 0x3C8 and 0x3C9).
void set_dac_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

// Segment 0xA000: 64000 bytes, pixel (x, y) at y * 320 + x.
uint8_t* vga_frame_buffer();
// Segment 0xB800: 80 x 25 words at (row * 80 + column) * 2, character then attribute.
uint8_t* text_memory();

// BIOS keyboard (interrupt 0x16, service 0x10): waits for a keystroke and
// returns scan code * 256 + character code.
uint16_t bios_read_key();
// DOS key-available test: true while a keystroke waits in the buffer.
bool key_available();
// DOS key wait without echo: waits for one keystroke and returns its character code.
uint8_t wait_key_no_echo();
// DOS console line input from standard input, echoed at the text cursor.
// Fills buffer like fgets (at most capacity - 1 characters, the line end
// included when it fits, then a 0); false when input has ended.
bool read_console_line(char* buffer, int capacity);

// Mouse driver (interrupt 0x33).
uint16_t mouse_reset();  // 0xFFFF when a driver is installed, else 0
void mouse_hide_pointer();
void mouse_set_x_range(int16_t minimum, int16_t maximum);
void mouse_set_y_range(int16_t minimum, int16_t maximum);
// Motion in mickeys since the previous read; the counters are then reset.
void mouse_read_motion(int16_t* horizontal, int16_t* vertical);

// DOS memory blocks in 16-byte paragraphs. A failed allocation gives 0.
uint16_t alloc_paragraphs(uint16_t paragraphs);
void free_paragraphs(uint16_t segment);
uint16_t largest_free_paragraphs();
// Where offset 0 of the block at this segment lies in the program's memory.
uint8_t* dos_block(uint16_t segment);

// The C library's heap. A DOS program's heap is conventional memory too, so
// it comes from the same arena as the DOS blocks. Zero-filled; null on failure.
uint8_t* heap_calloc(uint32_t bytes);
void heap_free(uint8_t* block);

// Milliseconds since program start.
uint32_t clock_ms();
// BIOS timer ticks since midnight (0040:006C), about 18.2 a second.
uint32_t bios_tick_count();
// Calendar time in seconds, as the C library's time().
int64_t calendar_time();

// The C library's random numbers: 0 to 32767, the same on every machine.
int pc_rand();
void pc_srand(unsigned seed);
