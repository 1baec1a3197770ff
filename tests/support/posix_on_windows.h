// SPDX-License-Identifier: MIT
// The few POSIX calls the tests make to set up their folders and
// environment, on Windows' C library, so that the same tests build for
// Windows (the Windows build includes this first in every test file).
// What needs processes of POSIX (fork, waitpid, pipes, poll) is left out of
// the Windows tests instead (CMakeLists.txt).
#pragma once

#ifdef _WIN32

#include <direct.h>
#include <process.h>
#include <stdlib.h>
#include <string.h>

#include <cstdio>

// A fresh directory from a name ending in XXXXXX, as POSIX's mkdtemp.
inline char* mkdtemp(char* pattern) {
    const size_t length = strlen(pattern);
    if (length < 6) return nullptr;
    static unsigned count = 0;
    for (int tries = 0; tries < 10000; ++tries) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%06u",
                      (static_cast<unsigned>(_getpid()) * 7919u + ++count) % 1000000u);
        memcpy(pattern + length - 6, digits, 6);
        if (_mkdir(pattern) == 0) return pattern;
    }
    return nullptr;
}

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && getenv(name) != nullptr) return 0;
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// Windows' folders have no POSIX modes.
inline int mkdir(const char* path, int) { return _mkdir(path); }

#endif
