// The list of saved images on a text screen, to choose, delete or rename one.
#pragma once

#include <cstdint>

constexpr uint8_t PICKED_NEW = 254;    // F2: the user wants a new image
constexpr uint8_t PICKED_NOTHING = 255;  // ESC, or the current image was deleted or renamed

// names: the 13-byte name fields of pattern_table entries 0 to count - 1.
// Returns the index chosen with RETURN, PICKED_NEW or PICKED_NOTHING. The
// caller has opened the text screen and drawn its legend on rows 0 to 2.
uint8_t pick_image(const char* const* names, uint8_t name_width, uint8_t count);

// The name fields of pattern_table, for pick_image.
const char* const* pattern_names();

// One boxed line over the picker, then a key press: how library failures
// are shown before the text screen is left.
void show_library_failure(const char* what);
