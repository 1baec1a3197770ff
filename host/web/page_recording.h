// SPDX-License-Identifier: MIT
// The page's Record button: the program started again on a copy of the
// starter library in memory, and everything it reads written as a recording
// (as the window's --record writes one) into the page's memory, until the
// button is pressed again. From its start and on the starter library, so
// that the run replays the same wherever its link is opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/render/console_font.h"

// Where the recording is written in the page's file system.
constexpr const char* PAGE_RECORDING_PATH = "/recording.txt";

// The page's address asks for a recorded session (?record).
bool page_records();

// The session on the page's host, recorded; the program's exit status.
int record_session(std::vector<std::string> arguments, uint32_t speed, bool mouse, ConsoleFont font);
