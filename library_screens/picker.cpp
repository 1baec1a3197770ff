// SPDX-License-Identifier: MIT
#include "library_screens/picker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/library_files.h"
#include "library/library_lock.h"
#include "library_screens/list_marks.h"
#include "screens/input.h"
#include "screens/pc.h"
#include "screens/text_draw.h"

namespace {

constexpr uint8_t FRAME_ATTRIBUTE = 1;
constexpr uint8_t NAME_ATTRIBUTE = 3;
constexpr uint8_t CURRENT_ATTRIBUTE = 0x4F;
constexpr uint8_t COLUMNS = 5;
constexpr uint8_t COLUMN_WIDTH = 15;
constexpr uint8_t FIRST_NAME_ROW = 4;
// Up to 84 names the frame ends above the label rows; longer lists scroll
// within this many rows (4 to 20, the frame's bottom edge on 21).
constexpr uint8_t VISIBLE_ROWS = 17;
constexpr uint8_t SCROLL_FROM = 85;

// The picker's own state for one call.
const char* const* list_names = nullptr;
uint8_t list_width = 13;
uint8_t list_count = 0;
int first_row = 0;  // the name row shown at FIRST_NAME_ROW

void draw_name(int index, uint8_t attribute) {
    const int row = index / COLUMNS - first_row;
    if (row < 0 || row >= VISIBLE_ROWS) return;
    char name[NAME_BYTES + 1] = {};
    std::memcpy(name, list_names[index], list_width < NAME_BYTES ? list_width : NAME_BYTES);
    put_text(static_cast<uint8_t>(2 + COLUMN_WIDTH * (index % COLUMNS)), static_cast<uint8_t>(FIRST_NAME_ROW + row),
             attribute, name, list_width);
}

void draw_list() {
    const bool scrolls = list_count >= SCROLL_FROM;
    const int bottom = scrolls ? FIRST_NAME_ROW + VISIBLE_ROWS : 5 + list_count / COLUMNS;
    // A scrolled list is drawn afresh, so clear the rows inside the frame.
    if (scrolls)
        for (int row = FIRST_NAME_ROW; row < bottom; ++row) put_text(1, static_cast<uint8_t>(row), 0, "", 74);
    draw_box(0, 3, COLUMNS * COLUMN_WIDTH, static_cast<uint8_t>(bottom), FRAME_ATTRIBUTE);
    if (scrolls)
        draw_list_marks(COLUMNS * COLUMN_WIDTH, 3, static_cast<uint8_t>(bottom), FRAME_ATTRIBUTE,
                        {first_row, VISIBLE_ROWS, COLUMNS, list_count});
    for (int index = 0; index < list_count; ++index) draw_name(index, NAME_ATTRIBUTE);
}

// Keeps the current row on screen; true when the list had to move.
bool scroll_to(int row) {
    const int before = first_row;
    if (row < first_row) first_row = row;
    if (row >= first_row + VISIBLE_ROWS) first_row = row - VISIBLE_ROWS + 1;
    if (list_count < SCROLL_FROM) first_row = 0;
    return first_row != before;
}

// The rename question; an end of input keeps the old name.
void rename_current(uint8_t index) {
    boxed_text(10, 10, 3, 8, "New name for image:               ");
    set_cursor_position(11, 32);
    char answer[13];
    if (!read_console_line(answer, sizeof answer)) return;
    // The line end, or the last of 12 characters of a longer line.
    const size_t length = std::strlen(answer);
    if (length > 0) answer[length - 1] = 0;
    if (!rename_image(index, answer)) show_library_failure("Could not rename");
}

}  // namespace

const char* const* pattern_names() {
    static const char* names[PATTERN_CAPACITY];
    for (int i = 0; i < PATTERN_CAPACITY; ++i) names[i] = pattern_table[i].name;
    return names;
}

bool library_damage_is_news(bool sound) {
    static char told[sizeof library_error] = {};
    if (sound || std::strcmp(told, library_error) == 0) {
        if (sound) told[0] = 0;
        return false;
    }
    std::memcpy(told, library_error, sizeof told);
    return true;
}

uint8_t show_library_failure(const char* what) {
    // The box's inside holds 74 characters a row; a longer text goes on in
    // the rows below, broken after a blank, so that all of it shows.
    constexpr size_t WIDTH = 74;
    constexpr int MOST_LINES = 5;
    char text[sizeof library_error + 64];
    if (std::snprintf(text, sizeof text, "%s: %s", what, library_error) < 0) text[0] = 0;
    char lines[MOST_LINES + 1][WIDTH + 1] = {};
    int count = 0;
    const char* rest = text;
    while (*rest != 0 && count < MOST_LINES) {
        size_t take = std::strlen(rest);
        if (take > WIDTH) {
            take = WIDTH;
            while (take > WIDTH / 2 && rest[take] != ' ') --take;
            if (rest[take] != ' ') take = WIDTH;
        }
        std::memcpy(lines[count++], rest, take);
        rest += take;
        while (*rest == ' ') ++rest;
    }
    if (count == 0) count = 1;
    // A library another program holds was not read now: whatever damage an
    // earlier read found, the way out is to try again, not the repair.
    const bool damaged = library_damaged && !library_in_use;
    if (!damaged && count == 1) {
        // Over the picker, so nothing of the list may show beside the text.
        centred_message_box(LIBRARY_FAILURE_ROW, lines[0]);
        read_key();
        return LIBRARY_FAILURE_ROW + 2;
    }
    // Damage refuses every change, so the box says the way out beneath it,
    // from a row higher to keep both lines over the picker. A longer text
    // grows the box downwards; its inside is blanked to keep the picker
    // from showing beside the text.
    if (damaged)
        std::snprintf(lines[count++], WIDTH + 1, "It is only read until %s mends it", LIBRARY_REPAIR_COMMAND);
    size_t width = 0;
    for (int i = 0; i < count; ++i) width = std::max(width, std::strlen(lines[i]));
    const uint8_t column = static_cast<uint8_t>((80 - width) / 2 - 1);
    const uint8_t top = damaged ? LIBRARY_FAILURE_ROW - 1 : LIBRARY_FAILURE_ROW;
    draw_box(column, top, static_cast<uint8_t>(column + width + 3), static_cast<uint8_t>(top + count + 1),
             static_cast<uint8_t>(box_attr));
    for (int i = 0; i < count; ++i) {
        const uint8_t row = static_cast<uint8_t>(top + 1 + i);
        put_text(static_cast<uint8_t>(column + 1), row, static_cast<uint8_t>(text_attr), "",
                 static_cast<uint8_t>(width + 2));
        put_text(static_cast<uint8_t>(column + 2), row, static_cast<uint8_t>(text_attr), lines[i],
                 static_cast<uint8_t>(width));
    }
    read_key();
    return static_cast<uint8_t>(top + count + 1);
}

int pick_image(const char* const* names, uint8_t name_width, uint8_t count) {
    list_names = names;
    list_width = name_width;
    list_count = count;
    first_row = 0;
    draw_list();
    int column = 0;
    int row = 0;
    for (;;) {
        const int current = row * COLUMNS + column;
        // An empty library has no current image: no highlight, no numbers.
        if (count > 0) {
            draw_name(current, CURRENT_ATTRIBUTE);
            put_text(20, 22, 0x0F, "Ptn #  Length", 13);
            put_number(22, 23, static_cast<uint16_t>(current), 3);
            put_number(27, 23, pattern_table[current].length, 5);
        }
        const KeyCode key = read_key();
        if (count > 0) draw_name(current, NAME_ATTRIBUTE);
        switch (key) {
        case KEY_ESC:
            return PICKED_NOTHING;
        case KEY_F2:
            return PICKED_NEW;
        case 'D':
        case 'd':
            if (count == 0) break;
            if (!delete_image(static_cast<uint8_t>(current))) show_library_failure("Could not delete");
            return PICKED_NOTHING;
        case 'R':
        case 'r':
            if (count == 0) break;
            rename_current(static_cast<uint8_t>(current));
            return PICKED_NOTHING;
        case KEY_RETURN:
            if (count > 0) return current;
            break;
        case KEY_UP:
            if (current >= COLUMNS) --row;
            break;
        case KEY_DOWN:
            if (current + COLUMNS < count) ++row;
            break;
        case KEY_LEFT:
            if (column > 0) {
                --column;
            } else if (current > 0) {
                column = COLUMNS - 1;
                --row;
            }
            break;
        case KEY_RIGHT:
            if (current + 1 < count) {
                if (column < COLUMNS - 1) {
                    ++column;
                } else {
                    column = 0;
                    ++row;
                }
            }
            break;
        default:
            break;
        }
        if (scroll_to(row)) draw_list();
    }
}
