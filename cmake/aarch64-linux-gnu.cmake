# SPDX-License-Identifier: MIT
# The arm64 cross build (scripts/package --arch arm64, scripts/test-arm64):
# Debian's cross compiler, the arm64 libraries that multiarch puts in
# /usr/lib/aarch64-linux-gnu, and qemu-user-static for the build's own
# helpers (the starter library, the icons, the screenshot) and the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /usr/aarch64-linux-gnu)
# Debian's name of the architecture: dpkg-buildflags' flags and the package's.
set(OSTREL_DEB_HOST_ARCH arm64)
# The arm64 packages' pkg-config files, not the machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
