// SPDX-License-Identifier: MIT
// A run shared as a link (#run=...): a recording that the page plays as the
// window's --replay does, each key, line and clock reading at its moment,
// until it is over or a key takes over. It plays on a copy of the starter
// library in memory, the library it can count on wherever it is opened, so
// the visitor's own stays as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/render/console_font.h"
#include "host/start/script.h"

// The recording of the page's link, read; false when the address has none,
// or when it cannot be played (the page has said why, in one message).
bool take_run_link(std::vector<ScriptItem>& items);

// False in the embed, which never touches the visitor's stored library.
bool page_keeps_library();

// Plays the recording on the page's host, the program's arguments and mouse
// as it names them unless the page's address gave its own; with
// speed_given, at that speed rather than at the recorded pace. The program's
// exit status.
int play_run_link(std::vector<ScriptItem> items, std::vector<std::string> arguments, uint32_t speed, bool speed_given,
                  bool mouse, ConsoleFont font);
