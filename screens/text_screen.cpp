// SPDX-License-Identifier: MIT
#include "screens/text_screen.h"

#include <cstring>

#include "engine/cells.h"
#include "screens/palette.h"
#include "screens/pc.h"
#include "screens/zoom.h"

uint8_t* A_BACKUP = nullptr;

void enter_text_screen() {
    // While the zoom window is open A_BACKUP already is the picture.
    if (A_BACKUP != nullptr && !zoom_on) std::memcpy(A_BACKUP, vga_frame_buffer(), SCREEN_PIXELS);
    set_video_mode(MODE_TEXT_80x25);
}

void leave_text_screen() {
    set_video_mode(MODE_VGA_256);
    set_life_palette();
    // With the zoom window open the screen shows the empty framed window on
    // black until the next refresh.
    if (zoom_on) draw_zoom_frame();
    else std::memcpy(vga_frame_buffer(), A_BACKUP, SCREEN_PIXELS);
    // The library's delete borrows A_ALIVE as a copy buffer while a text screen shows.
    rebuild_alive();
}
