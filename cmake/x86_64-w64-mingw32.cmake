# SPDX-License-Identifier: MIT
# The Windows build (scripts/package --arch windows, scripts/test-windows):
# Debian's mingw-w64 cross compiler (the POSIX-threads variant, whose C++
# library has std::thread and std::mutex), and the Windows builds of SDL2,
# zlib, giflib and GoogleTest that scripts/windows-deps makes from Debian's
# source packages in build-deps/windows/. Everything is linked statically, so
# the programs need no DLL beside them. wine runs the build's own helpers (the
# starter library) and the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(OSTREL_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build-deps/windows/prefix)
get_filename_component(OSTREL_WINDOWS_DEPS ${OSTREL_WINDOWS_DEPS} ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${OSTREL_WINDOWS_DEPS})
set(CMAKE_PREFIX_PATH ${OSTREL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Only the static libraries: no DLL of them beside the programs.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# wine in a prefix of the build's own, quiet, without the .NET and HTML
# engines it would offer to download, and without a display.
set(CMAKE_CROSSCOMPILING_EMULATOR env -u DISPLAY WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= wine)
