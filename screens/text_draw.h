// SPDX-License-Identifier: MIT
// Drawing on the 80 x 25 text screen: numbers, boxes, strings, boxed strings.
// Text that runs past column 79 goes on at the start of the next row;
// nothing is drawn past the last cell of the screen.
#pragma once

#include <cstdint>

// The attribute of put_label and of the text of centred_boxed_text.
extern uint16_t text_attr;
// The frame attribute of centred_boxed_text.
extern uint16_t box_attr;

constexpr uint16_t TEXT_ATTR_DEFAULT = 0x07;
constexpr uint16_t BOX_ATTR_DEFAULT = 0x5F;

// value with exactly `digits` digits, leading zeros, only the lowest digits
// shown; the cells keep their attributes.
void put_number(uint8_t column, uint8_t row, uint16_t value, uint8_t digits);
// A single-line box; its inside is not touched.
void draw_box(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attribute);
// text blank-filled to width. Characters 128 to 255 are stored with the
// attribute one lower (the character is taken as a signed byte when the
// cell's word is made), which the help screen's look relies on.
void put_text(uint8_t column, uint8_t row, uint8_t attribute, const char* text, uint8_t width);
void put_label(uint8_t column, uint8_t row, const char* text);
// A box three rows high around text, the text from column + 2 of row + 1.
void boxed_text(uint8_t column, uint8_t row, uint8_t text_attribute, uint8_t box_attribute, const char* text);
// boxed_text centred on the row, in text_attr and box_attr.
void centred_boxed_text(uint8_t row, const char* text);
