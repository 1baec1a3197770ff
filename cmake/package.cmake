# SPDX-License-Identifier: MIT
# The Debian package of the installed program (scripts/package):
# build/package/ostrel-life_VERSION_ARCH.deb, made by CPack from the install
# rules. The libraries' packages come from dpkg-shlibdeps; the console fonts,
# which the program reads as files, are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel-life)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Game of Life on a 320 x 200 ring, in colour bands of age")
set(CPACK_PACKAGE_DESCRIPTION
"Ostrel Life is a Game of Life simulator first written for DOS and a VGA
screen. Every pixel of the 320 x 200 screen is one cell of a single helical
ring; newborn cells take the colour of their generation, so bands of colour
show the age of every part of a pattern. Single keys pause, step, zoom and
edit the field, and save or restore it in a pattern library of its own.
.
The package holds the program in a window (ostrl115), a scripted host for
recordings and tests (ostrl115-headless), a command-line tool for the
pattern library that imports and exports RLE files (ostrl115-lib), and 24
starter patterns.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ostrel Life developers <ostrel-life@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS console-setup-linux)
# The version is the build's (cmake/version.cmake), read when cpack runs, so
# that a commit made since configuring is named too.
set(CPACK_OSTREL_VERSION_FILE ${OSTREL_VERSION_FILE})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_version.cmake)
include(CPack)
