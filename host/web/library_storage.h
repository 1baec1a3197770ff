// SPDX-License-Identifier: MIT
// The library in the browser's storage, shared by every tab of the page as
// a library on disk is shared by programs. The library code holds the lock of
// its directory for every change and every read that must match the index to
// the data file; here that lock is the browser's lock across tabs: taking it
// reads the stored library into the directory, and giving it back after a
// change writes the directory to IndexedDB in one transaction and tells the
// other tabs. The library code makes every change in temporary files renamed
// into place, so a closed tab keeps either the old library or the new one.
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

// The lock of the library directory (flock on it): false when another tab
// holds it and wait is not set. A library in memory has no lock to take.
bool lock_web_library(bool wait);
// Stores the library if the directory changed while the lock was held, and
// gives the lock back.
void unlock_web_library();
