// SPDX-License-Identifier: MIT
// The list of saved images on a text screen, to choose, delete or rename one.
#pragma once

#include <cstdint>

// What pick_image returns besides an index (0 to 254): values no index takes.
constexpr int PICKED_NEW = -1;      // F2: the user wants a new image
constexpr int PICKED_NOTHING = -2;  // ESC, or the current image was deleted or renamed

// names: the 13-byte name fields of pattern_table entries 0 to count - 1.
// Returns the index chosen with RETURN, PICKED_NEW or PICKED_NOTHING. The
// caller has opened the text screen and drawn its legend on rows 0 to 2.
int pick_image(const char* const* names, uint8_t name_width, uint8_t count);

// The name fields of pattern_table, for pick_image.
const char* const* pattern_names();

// One boxed line over the picker, then a key press: how library failures
// are shown before the text screen is left. In a damaged library the box
// has a second line that names the repair. The box takes rows
// LIBRARY_FAILURE_ROW to LIBRARY_FAILURE_ROW + 2, the damage box from one row
// above; a text longer than a row goes on in the rows below. Returns the
// box's bottom row.
constexpr uint8_t LIBRARY_FAILURE_ROW = 15;
uint8_t show_library_failure(const char* what);

// Whether a load of the index that found the library `sound` or not has
// news for the user: damage is told once, not again at every picker while
// the files stay as they were (library_error the same).
bool library_damage_is_news(bool sound);
