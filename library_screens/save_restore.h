// SPDX-License-Identifier: MIT
// Saving the field into the library and restoring an image from it.
#pragma once

#include "library/library_files.h"

// Key S: the picker, then the field is stored as a new image or over the
// chosen one.
void save_command();
// Key R: the picker, then the chosen image replaces the field.
void restore_command();

// The stream in image_buffer into the field and the picture, every live cell
// in colour 128; rebuilds A_ALIVE.
void show_stream(uint16_t length);
// Reads the entry's image and puts it into the field and draw_target, every
// live cell in colour 128; rebuilds A_ALIVE. On failure nothing changes.
bool load_image(PatternEntry entry);
// Packs the field and appends it to the library under name.
bool store_field(const char* name);
