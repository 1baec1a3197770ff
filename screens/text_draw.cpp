// SPDX-License-Identifier: MIT
#include "screens/text_draw.h"

#include <cstring>

#include "screens/pc.h"

uint16_t text_attr = TEXT_ATTR_DEFAULT;
uint16_t box_attr = BOX_ATTR_DEFAULT;

namespace {

constexpr uint32_t TEXT_CELLS = TEXT_COLUMNS * TEXT_ROWS;

// Cells are addressed linearly, so a column past 79 is simply a cell of a
// later row. Cells beyond the end of the screen are dropped: with 8-bit rows
// and columns a caller could otherwise write past text memory.
uint8_t* cell_at(uint32_t column, uint32_t row) {
    const uint32_t cell = row * TEXT_COLUMNS + column;
    return cell < TEXT_CELLS ? text_memory() + cell * 2 : nullptr;
}

void put_cell(uint32_t column, uint32_t row, uint8_t character, uint8_t attribute) {
    if (uint8_t* const cell = cell_at(column, row)) {
        cell[0] = character;
        cell[1] = attribute;
    }
}

}  // namespace

void put_number(uint8_t column, uint8_t row, uint16_t value, uint8_t digits) {
    // Least significant digit first, into the last cell; the attributes are
    // the screen's, so a number can be dropped into any coloured field.
    uint16_t rest = value;
    for (uint32_t i = digits; i > 0; --i) {
        if (uint8_t* const cell = cell_at(column + i - 1u, row)) cell[0] = static_cast<uint8_t>('0' + rest % 10);
        rest = static_cast<uint16_t>(rest / 10);
    }
}

void draw_box(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attribute) {
    put_cell(left, top, 218, attribute);
    put_cell(left, bottom, 192, attribute);
    put_cell(right, bottom, 217, attribute);
    put_cell(right, top, 191, attribute);
    for (uint32_t column = left + 1u; column < right; ++column) {
        put_cell(column, top, 196, attribute);
        put_cell(column, bottom, 196, attribute);
    }
    for (uint32_t row = top + 1u; row < bottom; ++row) {
        put_cell(left, row, 179, attribute);
        put_cell(right, row, 179, attribute);
    }
}

void put_text(uint8_t column, uint8_t row, uint8_t attribute, const char* text, uint8_t width) {
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    for (uint32_t i = length; i < width; ++i) put_cell(column + i, row, ' ', attribute);
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t character = static_cast<uint8_t>(text[i]);
        // The cell's word is made from the character as a signed byte, so the
        // sign borrows one from the attribute of characters 128 to 255; the
        // help screen's frame colours are chosen around that.
        const uint8_t stored = character >= 128 ? static_cast<uint8_t>(attribute - 1) : attribute;
        put_cell(column + i, row, character, stored);
    }
}

void put_label(uint8_t column, uint8_t row, const char* text) {
    put_text(column, row, static_cast<uint8_t>(text_attr), text, 0);
}

void boxed_text(uint8_t column, uint8_t row, uint8_t text_attribute, uint8_t box_attribute, const char* text) {
    const uint8_t length = static_cast<uint8_t>(std::strlen(text));
    draw_box(column, row, static_cast<uint8_t>(column + length + 3), static_cast<uint8_t>(row + 2), box_attribute);
    // The text is padded to its own length only, so the cells between it and
    // the frame's sides keep whatever the screen had there.
    put_text(static_cast<uint8_t>(column + 2), static_cast<uint8_t>(row + 1), text_attribute, text, length);
}

void centred_boxed_text(uint8_t row, const char* text) {
    const uint8_t length = static_cast<uint8_t>(std::strlen(text));
    const uint8_t column = static_cast<uint8_t>((80 - length) / 2 - 1);
    boxed_text(column, row, static_cast<uint8_t>(text_attr), static_cast<uint8_t>(box_attr), text);
}
