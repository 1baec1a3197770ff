// The zoom window's state.
#pragma once

#include <cstdint>

// Set while the zoom window is open; the picture then lives in A_BACKUP.
extern bool zoom_on;
// The picture that receives drawing: the VGA frame buffer, or A_BACKUP
// while the zoom window is open.
extern uint8_t* draw_target;
