#include "screens/zoom.h"

bool zoom_on = false;
uint8_t* draw_target = nullptr;
