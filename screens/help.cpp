// SPDX-License-Identifier: MIT
#include "screens/help.h"

#include <cstring>
#include <utility>

#include "state/run_state.h"
#include "engine/cells.h"
#include "screens/input.h"
#include "screens/pc.h"
#include "screens/status.h"
#include "screens/text_draw.h"
#include "screens/text_screen.h"
#include "screens/zoom.h"

// A greeting from the makers, stored scrambled so that it does not show in
// the program file.
const char* const HIDDEN_LINES[3] = {
    "\xCB\xC1\xCC\xC0\xC3\xD7\x89\x85\xCB\xC2\xDC\xCC\xC9\xC4\x85\xD5\xCA\xD7\x85\xC3\xCE\xD6\xC4\xCB\xF1\xCD",
    "\xD0\xD6\xDC\x85\x85\xC7\xD7\xC0\xC6\xC4\xCD\x85\xCC\xD1\x85\xD2\xC1\xC0\xE8\xC4",
    "\xC0\xD7\xCA\xD3\x85\xC9\xC3\xC0\xE9\xCC\xDC\x85\xC0\xD7\xC0\xD3\xD7\x85\xC3\xCA",
};

namespace {

constexpr unsigned SCRAMBLE_SEED = 1953;
constexpr uint8_t SCRAMBLE_MASK = 0xA5;

// The separator rows join the page frame's edges; written in 0x5F, its
// characters above 127 show in 0x5E like the frame.
const char SEPARATOR[] =
    "\xC3"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xB4";

const char* const NOTICE[3] = {"Ostrel Life 1.15, 2026", "The Ostrel Life team", "All rights reserved."};

// Columns and rows count from 0 on the 80 x 25 text screen. put_label runs on into the next row
// past column 79, so a text starting at column 50 has 29 cells before the frame's right side.
struct Label {
    uint8_t column;
    uint8_t row;
    const char* text;
};

constexpr Label MAIN_KEYS[] = {
    {3, 5, "<F1>: This screen"},         {50, 5, "H:  this screen"},
    {3, 6, "E:  Edit the screen"},       {50, 6, "R:  Restore a saved screen"},
    {3, 7, "D:  Default colors on"},     {50, 7, "S:  Save the current screen"},
    {3, 8, "L:  Life colors"},           {50, 8, "P:  pause toggle (pause)"},
    {3, 9, "Z:  ZOOM toggle"},           {50, 9, "N:  Show next generation"},
    {3, 10, "C:  Concurrent mode toggle"}, {50, 10, "Arrow keys: Move ZOOM box"},
};

constexpr Label EDIT_KEYS[] = {
    {3, 12, "Arrow Keys: move about"},       {50, 12, "Number Keys: move quickly"},
    {3, 13, "D: pen down"},                  {50, 13, "U: pen up"},
    {3, 14, "C: clear screen"},              {50, 14, "B: make a block"},
    {3, 15, "G: glider - down right"},       {50, 15, "<Alt>G: glider - down left"},
    {3, 16, "g: glider - up right"},         {50, 16, "<Ctrl>G: glider - up left"},
    {3, 17, "F: fill random"},               {50, 17, "E: toggle eraser"},
    {3, 18, "<Space>: toggle current cell"}, {50, 18, "<RETURN>: exit edit mode"},
    {34, 16, "Z: ZOOM toggle"},
};

// put_label takes its colour from the global text_attr, so this sets it around the call.
// Afterwards it holds TEXT_ATTR_DEFAULT, not the value it had before; centred_boxed_text reads it
// too and relies on that.
void put_label_in(uint8_t attribute, uint8_t column, uint8_t row, const char* text) {
    text_attr = attribute;
    put_label(column, row, text);
    text_attr = TEXT_ATTR_DEFAULT;
}

void draw_figures() {
    boxed_text(0, 0, 0x0F, 0x0E, "Generations:      ");
    // Numbers go in after their box, because put_number writes characters only and keeps the
    // colours already there. Four digits with leading zeros are shown: 42 appears as 0042, 12345
    // as 2345.
    put_number(15, 1, static_cast<uint16_t>(generation_count), 4);
    boxed_text(25, 0, 0x0F, 0x0E, "Generations/sec:     ");
    // Multiplying before the integer division keeps slow rates visible: 500 generations in 20000
    // ms give 25, where 500 / 20000 alone would give 0.
    put_number(44, 1, static_cast<uint16_t>(generation_count * 1000u / (key_time - run_start)), 4);
    boxed_text(54, 0, 0x0F, 0x0E, "Available memory:    K");
    // A paragraph is 16 bytes and K counts 1000 bytes here: 20000 paragraphs show as 320.
    put_number(73, 1, static_cast<uint16_t>(largest_free_paragraphs() * 16u / 1000u), 3);
}

void draw_page() {
    draw_figures();
    draw_box(0, 3, 79, 24, 0x5E);
    // Stays in force for all three section boxes, which centred_boxed_text draws with the current
    // box_attr.
    box_attr = 0x14;
    centred_boxed_text(4, "Active Mode");
    for (const Label& label : MAIN_KEYS) put_label(label.column, label.row, label.text);
    put_label_in(0x1F, 33, 8, "ESC:  quit Life");
    // Must follow draw_box: the row's first and last characters replace the frame's sides at
    // columns 0 and 79.
    put_label_in(0x5F, 0, 11, SEPARATOR);
    centred_boxed_text(12, "Edit mode");
    for (const Label& label : EDIT_KEYS) put_label(label.column, label.row, label.text);
    put_label_in(0x5F, 0, 19, SEPARATOR);
    centred_boxed_text(20, "Right now");
    for (uint8_t i = 0; i < 3; ++i) put_label_in(0x0D, 3, static_cast<uint8_t>(20 + i), NOTICE[i]);
    put_label(50, 20, "S:         Status screen");
    put_label_in(0x1F, 50, 22, "Any other key exits help");
}

// Writes over the three notice rows. put_label does not pad, so a line shorter than the notice
// beneath would leave that notice's end showing; the stored lengths 26, 20 and 20 cover 22, 20 and
// 20.
void show_hidden_lines() {
    for (uint8_t i = 0; i < 3; ++i) {
        char line[HIDDEN_LINE_BUFFER];
        std::strncpy(line, HIDDEN_LINES[i], sizeof line - 1);
        // strncpy adds no terminator when the source fills the space, and unscramble_text relies
        // on strlen.
        line[sizeof line - 1] = 0;
        unscramble_text(line);
        put_label_in(0x0D, 3, static_cast<uint8_t>(20 + i), line);
    }
    wait_key_no_echo();
}

}  // namespace

// Undoes the scrambling in three steps: swap neighbours, XOR each byte, reverse the whole. Leaving
// the XOR aside, "abcd" becomes "badc" and then "cdab". The call also reseeds the generator that
// the random fills and idle actions draw from.
void unscramble_text(char* text) {
    const size_t n = std::strlen(text);
    for (size_t i = 0; i + 1 < n; i += 2) std::swap(text[i], text[i + 1]);
    // The draws only advance the generator; every byte takes the same mask.
    pc_srand(SCRAMBLE_SEED);
    for (size_t i = 0; i < n; ++i) {
        pc_rand();
        text[i] = static_cast<char>(text[i] ^ SCRAMBLE_MASK);
    }
    // With an even length, stepping by 2 pairs each even index with an odd one, so every pair is
    // swapped once. With an odd length the pairs would be swapped twice and end up unchanged.
    for (size_t i = 0; i < n; i += 2) std::swap(text[i], text[n - 1 - i]);
}

int show_help() {
    enter_text_screen();
    draw_page();
    // An extended key has a zero low byte, so F1 or an arrow key becomes 0 and simply leaves the
    // page.
    uint8_t key = static_cast<uint8_t>(read_key() & 0xFF);
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
    if (key == HIDDEN_LINES_KEY) {
        show_hidden_lines();
    } else if (key == 'S') {
        // The generations of the status screen go into the saved picture.
        engine_picture = A_BACKUP;
        show_status();
    }
    leave_text_screen();
    // Done on every path; after a visit to the status screen, later generations would otherwise
    // still be drawn into A_BACKUP.
    engine_picture = draw_target;
    return 0;
}
