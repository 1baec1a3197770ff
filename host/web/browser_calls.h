// SPDX-License-Identifier: MIT
// The few things the web host asks of the page's JavaScript. The program
// runs on the browser's main thread, so every wait gives the browser its
// turn (ASYNCIFY unwinds the program's stack and rewinds it afterwards).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Lets the browser handle its events and draw, then goes on at once.
void browser_yield();
// Gives the browser its turn for about this long.
void browser_sleep(double milliseconds);
// The same, ended early by the next key, pointer motion or page request.
void browser_sleep_until_input(double milliseconds);
// Milliseconds of a monotonic clock.
double browser_now_ms();

// The page's tab is hidden: nothing drawn would be seen.
bool browser_page_hidden();
// Shows rows [top, top + rows) of a width x height frame of RGBA on the
// page's canvas; the rest of the canvas keeps what it shows (a canvas of
// another size is drawn whole).
void browser_show_frame_rows(const uint8_t* rgba, int width, int height, int top, int rows);
// The speed setting's text on the page.
void browser_show_speed(const std::string& label);
// The page's title and the line under the screen: the figures the window's
// title shows.
void browser_show_figures(const std::string& title);
// A keystroke that a page event put into the BIOS buffer, for the page's log.
void browser_note_keystroke(uint16_t keystroke);
// One line in the page's message area.
void browser_show_message(const std::string& message);

// The program directory in the browser's storage (IndexedDB) when stored is
// set, else in memory; the starter library is copied there when it holds no
// library yet. Waits until that is done.
void browser_open_library(const char* directory, const char* starter_directory, bool stored);
// Writes the library directory to the browser's storage, in one
// transaction, and waits until it is there.
void browser_store_library();
// The lock of the stored library, shared by every tab of the page: false
// when another tab holds it (at once, or when wait is set, never). Once it
// is held the library directory holds what the browser stores.
bool browser_lock_library(bool wait);
// Stores the library when changed and tells the other tabs, then gives the
// lock back.
void browser_unlock_library(bool changed);

// The field a shared link carries (its packed stream), empty when the page
// address has none or it could not be read (the page then says so).
std::vector<uint8_t> browser_shared_field();
