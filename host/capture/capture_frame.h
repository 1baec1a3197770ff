// SPDX-License-Identifier: MIT
// One picture of a capture: the screen as 320 x 200 palette indices and the
// 256 colours they stand for, as a GIF frame holds it without loss.
#pragma once

#include <array>
#include <cstdint>

#include "host/render/console_font.h"
#include "screens/pc.h"

using CapturePalette = std::array<std::array<uint8_t, 3>, 256>;

struct CaptureFrame {
    std::array<uint8_t, SCREEN_PIXELS> pixels{};
    CapturePalette palette{};  // 8-bit red, green, blue
};

// The part of the picture that changed, in pixels; empty when width is 0.
struct CaptureRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// What the machine's screen shows now. Graphics as they are: the frame
// buffer and the DAC. A text screen is drawn with the font (blinking
// characters and the cursor in their visible phase, as the PNG dump draws
// them) and halved to 320 x 200, each pixel the mean of four, in a palette
// of the colours that gives.
void capture_screen(const ConsoleFont& font, CaptureFrame& frame);

// True when the two look the same: every pixel the same colour.
bool same_picture(const CaptureFrame& a, const CaptureFrame& b);

// The smallest rectangle that holds every pixel whose colour differs.
CaptureRect changed_rect(const CaptureFrame& before, const CaptureFrame& after);
