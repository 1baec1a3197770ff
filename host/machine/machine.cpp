// SPDX-License-Identifier: MIT
// The emulated PC: every service of screens/pc.h on the state of `machine`.
#include "host/machine/machine.h"

#include <algorithm>
#include <cstring>

#include "host/machine/default_palette.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// The program's blocks are all carved out of one arena, where the address
// sanitizer would see no overrun; in such builds the free parts are marked
// off limits, so that running past a block into free memory is caught.
#define ARENA_FORBID(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define ARENA_ALLOW(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
// Without the sanitizer the macros still use their arguments, so that no build warns of unused
// values.
#define ARENA_FORBID(at, bytes) ((void)(at), (void)(bytes))
#define ARENA_ALLOW(at, bytes) ((void)(at), (void)(bytes))
#endif

// The one state that all the services below share. It is not usable for allocation until
// machine_reset() has made the arena.
Machine machine;

namespace {

constexpr uint8_t BLANK_ATTRIBUTE = 0x07;

// A cell is two bytes, the character and then its attribute, hence the step of 2.
void clear_text_memory() {
    for (size_t i = 0; i < machine.text.size(); i += 2) {
        machine.text[i] = ' ';
        machine.text[i + 1] = BLANK_ATTRIBUTE;
    }
}

void load_default_palette() {
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) machine.dac[i][c] = VGA_DEFAULT_PALETTE[i][c];
}

// Source and target overlap, which memmove allows and memcpy does not. The cursor is left to the
// caller.
void scroll_text_up() {
    constexpr size_t row_bytes = TEXT_COLUMNS * 2;
    std::memmove(machine.text.data(), machine.text.data() + row_bytes,
                 machine.text.size() - row_bytes);
    for (size_t i = machine.text.size() - row_bytes; i < machine.text.size(); i += 2) {
        machine.text[i] = ' ';
        machine.text[i + 1] = BLANK_ATTRIBUTE;
    }
}

// Blocks lie in the list in the order of their segments, so neighbours in the list are neighbours
// in memory. The index stays put after a merge, so that three free blocks in a row become one. The
// size is added before erase(), which ends the use of both references.
void coalesce_free_blocks() {
    for (size_t i = 0; i + 1 < machine.blocks.size();) {
        DosBlock& a = machine.blocks[i];
        const DosBlock& b = machine.blocks[i + 1];
        if (!a.used && !b.used) {
            a.paragraphs += b.paragraphs;
            machine.blocks.erase(machine.blocks.begin() + static_cast<long>(i) + 1);
        } else {
            ++i;
        }
    }
}

}  // namespace

// Bit 7 is masked off, so a mode may be passed with or without its keep-memory flag.
bool is_text_mode(uint8_t mode) { return (mode & 0x7F) != MODE_VGA_256; }

void machine_reset(Host* host, uint32_t dos_memory, bool mouse_driver) {
    // The old arena is opened before it is replaced, because parts of it may still be marked off
    // limits.
    ARENA_ALLOW(machine.arena.data(), machine.arena.size());
    // This also empties the key queue and drops the listener, so a listener has to be set after
    // the reset.
    machine = Machine{};
    machine.host = host;
    machine.mouse_driver = mouse_driver;
    load_default_palette();
    clear_text_memory();
    const uint32_t highest = 0xA000u - machine.arena_segment;  // conventional memory ends at the VGA
    // Bytes short of a whole paragraph are dropped: 100 bytes give 6 paragraphs.
    const uint32_t paragraphs = std::min<uint32_t>(dos_memory / 16, highest);
    // The arena gets its full size here and the services below do not resize it, so pointers from
    // dos_block() hold until the next reset.
    machine.arena.assign(static_cast<size_t>(paragraphs) * 16, 0);
    // With no memory at all the list stays empty and each allocation fails.
    if (paragraphs > 0) machine.blocks.push_back({machine.arena_segment, paragraphs, false});
    ARENA_FORBID(machine.arena.data(), machine.arena.size());
}

// Bit 7 of the mode asks for the screen memory to be kept: 0x83 sets mode 3 without clearing the
// text. The palette is reloaded either way, so the program's own colours are lost.
void set_video_mode(uint8_t mode) {
    // The test lets a mode be set on a machine without a host; the services that read input or
    // clocks need one.
    if (machine.host) machine.host->service();
    const bool keep_memory = (mode & 0x80) != 0;
    machine.video_mode = mode & 0x7F;
    load_default_palette();
    if (is_text_mode(machine.video_mode)) {
        if (!keep_memory) clear_text_memory();
        machine.cursor_row = 0;
        machine.cursor_column = 0;
        machine.cursor_visible = true;
    } else if (!keep_memory) {
        machine.vga.fill(0);
    }
}

uint8_t get_video_mode() { return machine.video_mode; }

// The position is stored unchecked; console_echo() tests it before it writes.
void set_cursor_position(uint8_t row, uint8_t column) {
    machine.cursor_row = row;
    machine.cursor_column = column;
}

void hide_cursor() { machine.cursor_visible = false; }

void set_dac_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    // The DAC keeps six bits of each component.
    machine.dac[index] = {static_cast<uint8_t>(red & 0x3F), static_cast<uint8_t>(green & 0x3F),
                          static_cast<uint8_t>(blue & 0x3F)};
}

uint8_t* vga_frame_buffer() { return machine.vga.data(); }
uint8_t* text_memory() { return machine.text.data(); }

// Treats the text screen as a terminal: a carriage return changes just the column, a line feed
// just the row, and a backspace moves left without erasing.
void console_echo(char character) {
    switch (character) {
    case '\r':
        machine.cursor_column = 0;
        return;
    case '\n':
        // On the last row the text moves up and the cursor stays where it is.
        if (machine.cursor_row + 1 >= TEXT_ROWS) scroll_text_up();
        else ++machine.cursor_row;
        return;
    case '\b':
        if (machine.cursor_column > 0) --machine.cursor_column;
        return;
    default:
        break;
    }
    // set_cursor_position() may have put the cursor off the screen, where a write would run past
    // the text memory. The cell's attribute is left as it was.
    if (machine.cursor_row < TEXT_ROWS && machine.cursor_column < TEXT_COLUMNS)
        machine.text[(machine.cursor_row * TEXT_COLUMNS + machine.cursor_column) * 2] =
            static_cast<uint8_t>(character);
    // The wrap comes right after the last column is filled, so a character in the bottom right
    // corner scrolls the screen at once.
    if (++machine.cursor_column >= TEXT_COLUMNS) {
        machine.cursor_column = 0;
        console_echo('\n');
    }
}

// Takes the oldest keystroke out of the queue, waiting for one if there is none.
// feed_keyboard(true) must not return with the queue still empty, since front() would then be
// undefined; the headless host ends the process instead.
uint16_t bios_read_key() {
    machine.host->service();
    if (machine.keyboard.empty()) machine.host->feed_keyboard(true);
    const uint16_t keystroke = machine.keyboard.front();
    machine.keyboard.pop_front();
    if (machine.listener) machine.listener->key_read(keystroke);
    return keystroke;
}

// Tells whether a key waits and leaves it in the queue for bios_read_key(). The host paces the
// caller's loop here, before the queue is looked at, and the feed does not wait. The listener
// hears of tests that found nothing too, so it can count them.
bool key_available() {
    machine.host->service();
    machine.host->pace_key_test();
    if (machine.keyboard.empty()) machine.host->feed_keyboard(false);
    const bool found = !machine.keyboard.empty();
    if (machine.listener) machine.listener->key_tested(found);
    return found;
}

// The low byte is the character code. For a key without one the result is 0, and its scan code is
// gone with the keystroke.
uint8_t wait_key_no_echo() { return static_cast<uint8_t>(bios_read_key() & 0xFF); }

bool read_console_line(char* buffer, int capacity) {
    machine.host->service();
    std::string line;
    // A buffer without room for the terminating zero is refused before a line is taken from the
    // host.
    if (capacity < 1) return false;
    const bool got = machine.host->read_line(line);
    // The listener gets the whole line, before the newline is added and before it is cut to the
    // buffer.
    if (machine.listener) machine.listener->line_read(got, line);
    if (!got) return false;
    line += '\n';
    // One byte is held back for the terminating zero. "HELLO" into a capacity of 5 gives "HELL":
    // the newline goes too, and the rest is dropped, not kept for the next call.
    const size_t kept = std::min(line.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, line.data(), kept);
    buffer[kept] = 0;
    return true;
}

// Motion not yet read is thrown away. The result is 0xFFFF with a driver and 0 without.
uint16_t mouse_reset() {
    machine.mouse_mickeys_x = 0;
    machine.mouse_mickeys_y = 0;
    return machine.mouse_driver ? 0xFFFF : 0;
}

// The pointer is never drawn by the emulated driver, and the program only
// reads relative motion, so the ranges need no state.
void mouse_hide_pointer() {}
void mouse_set_x_range(int16_t, int16_t) {}
void mouse_set_y_range(int16_t, int16_t) {}

void mouse_read_motion(int16_t* horizontal, int16_t* vertical) {
    machine.host->service();
    if (!machine.mouse_driver) {
        *horizontal = 0;
        *vertical = 0;
        return;
    }
    // The host brings the counts up to date first, so that the motion reported reaches up to this
    // call.
    machine.host->feed_mouse();
    if (machine.listener) machine.listener->mouse_read(machine.mouse_mickeys_x, machine.mouse_mickeys_y);
    *horizontal = static_cast<int16_t>(machine.mouse_mickeys_x);
    *vertical = static_cast<int16_t>(machine.mouse_mickeys_y);
    // Cleared once they are handed over, so that the same motion is not reported twice.
    machine.mouse_mickeys_x = 0;
    machine.mouse_mickeys_y = 0;
}

// Takes the first free block that is large enough and splits off what is left over. A free block
// of 100 paragraphs at 0x1000, asked for 30, becomes a used one of 30 at 0x1000 and a free one of
// 70 at 0x101E. The result is the segment, or 0 when no block fits.
uint16_t alloc_paragraphs(uint16_t paragraphs) {
    for (size_t i = 0; i < machine.blocks.size(); ++i) {
        DosBlock& block = machine.blocks[i];
        if (block.used || block.paragraphs < paragraphs) continue;
        if (block.paragraphs > paragraphs) {
            const DosBlock rest{static_cast<uint16_t>(block.segment + paragraphs),
                                block.paragraphs - paragraphs, false};
            block.paragraphs = paragraphs;
            // The rest goes right behind its block to keep the list in address order. insert() may
            // move the whole list, which ends the use of `block`; the lines below therefore go by
            // index.
            machine.blocks.insert(machine.blocks.begin() + static_cast<long>(i) + 1, rest);
        }
        machine.blocks[i].used = true;
        ARENA_ALLOW(dos_block(machine.blocks[i].segment), static_cast<size_t>(paragraphs) * 16);
        return machine.blocks[i].segment;
    }
    return 0;
}

// A segment that starts no used block is ignored, so freeing a block twice in a row does nothing.
void free_paragraphs(uint16_t segment) {
    for (DosBlock& block : machine.blocks)
        if (block.segment == segment && block.used) {
            block.used = false;
            // The block's own size is needed here, so this comes before the merge, which may
            // change it.
            ARENA_FORBID(dos_block(segment), static_cast<size_t>(block.paragraphs) * 16);
            coalesce_free_blocks();
            // The merge may have erased entries, so the loop must not go on over the list.
            return;
        }
}

uint16_t largest_free_paragraphs() {
    uint32_t largest = 0;
    for (const DosBlock& block : machine.blocks)
        if (!block.used) largest = std::max(largest, block.paragraphs);
    // A free block can be larger than 16 bits can tell, so the answer stops at 0xFFFF instead of
    // wrapping round.
    return static_cast<uint16_t>(std::min<uint32_t>(largest, 0xFFFF));
}

// A paragraph is 16 bytes, so three segments past arena_segment lies 48 bytes into the arena. The
// segment is not checked and must lie within it.
uint8_t* dos_block(uint16_t segment) {
    return machine.arena.data() + static_cast<size_t>(segment - machine.arena_segment) * 16;
}

uint8_t* heap_calloc(uint32_t bytes) {
    // Rounded up to whole paragraphs: 17 bytes take 2.
    const uint32_t paragraphs = (bytes + 15) / 16;
    if (paragraphs > 0xFFFF) return nullptr;
    const uint16_t segment = alloc_paragraphs(static_cast<uint16_t>(paragraphs));
    if (segment == 0) return nullptr;
    uint8_t* block = dos_block(segment);
    // A block used before still holds its old bytes, so the clearing cannot be left to the zeros
    // the arena began with.
    std::memset(block, 0, static_cast<size_t>(paragraphs) * 16);
    return block;
}

// Takes the pointer heap_calloc() gave, not one into the middle of a block: the segment worked out
// from it must be the block's first, or nothing is freed. Null is ignored.
void heap_free(uint8_t* block) {
    if (block == nullptr) return;
    const size_t offset = static_cast<size_t>(block - machine.arena.data());
    free_paragraphs(static_cast<uint16_t>(machine.arena_segment + offset / 16));
}

uint32_t clock_ms() {
    const uint32_t ms = machine.host->clock_ms();
    // The listener gets the very value the program gets. A second reading of the host's clock
    // could differ, and with a stepped clock it would move the time on.
    if (machine.listener) machine.listener->clock_read(ms);
    return ms;
}

uint32_t bios_tick_count() {
    const uint32_t ticks = machine.host->bios_ticks();
    if (machine.listener) machine.listener->ticks_read(ticks);
    return ticks;
}

int64_t calendar_time() {
    const int64_t seconds = machine.host->calendar_time();
    if (machine.listener) machine.listener->calendar_read(seconds);
    return seconds;
}

// The example generator of the ISO C standard, so a seed gives the same
// numbers on every machine.
int pc_rand() {
    // The low 16 bits of the state are left out and the result lies between 0 and 32767. From a
    // state of 1 the next is 1103527590, which gives 16838.
    machine.rand_state = machine.rand_state * 1103515245u + 12345u;
    return static_cast<int>((machine.rand_state / 65536u) % 32768u);
}

// The seed is the whole state, so setting it again repeats the same numbers.
void pc_srand(unsigned seed) { machine.rand_state = seed; }
