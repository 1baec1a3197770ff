// SPDX-License-Identifier: MIT
// The library in the browser's storage. The library code makes every change
// in temporary files renamed into place, in memory here; the host then
// writes the directory to IndexedDB in one transaction before the program
// takes its next input, so a closed tab keeps either the old library or the
// new one.
#pragma once

#include <string>

// Where the program finds its library (the directory of its path).
constexpr const char* WEB_PROGRAM_DIRECTORY = "/ostrel";
constexpr const char* WEB_PROGRAM_PATH = "/ostrel/ostrl115";
// The starter library of the page's data file.
constexpr const char* WEB_STARTER_DIRECTORY = "/starter";

// Stored: the library the browser keeps; otherwise a fresh copy of the
// starter library in memory (scripted runs, which must not touch it).
void open_web_library(bool stored);

// Writes the library to the browser's storage when the directory changed
// since it was last written (no-op for a library in memory). Cheap while no
// file operation has happened since the last call, so every input service
// can call it: a change is stored before the program takes its next input.
void store_library_if_changed();
