// SPDX-License-Identifier: MIT
// Files of what the emulated PC's screen holds, for tests and screenshots.
// Each returns false with a one-line message naming the file on failure.
#pragma once

#include <string>

// The text screen: 25 lines of 80 characters in UTF-8.
bool dump_text(const std::string& path, std::string& error);
// The screen as a person sees it, as PNG: mode 0x13 through the DAC, text
// mode drawn with DEFAULT_CONSOLE_FONT (loaded at the first text-mode dump),
// blinking characters and the cursor in their visible phase.
bool dump_png(const std::string& path, std::string& error);
// The 64000 bytes of the VGA frame buffer.
bool dump_screen(const std::string& path, std::string& error);
// The 4000 bytes of text memory: character and attribute of each cell.
bool dump_text_memory(const std::string& path, std::string& error);
