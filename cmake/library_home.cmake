# SPDX-License-Identifier: MIT
# Where an executable keeps its library is decided when it is built
# (library/library_home.h): the executables in the build tree keep it beside
# themselves, as the DOS program did; the ones that cmake --install and the
# Debian package install keep it in their user's data directory. Each kind is
# an object library that defines installed_data_directory, which every
# executable links once: ostrel_library_home(TARGET beside|installed).
include(GNUInstallDirs)

# Debian puts games and their tools in games/; cmake --install --prefix
# chooses the prefix, and the installed programs find their data from their
# own place, so one build serves every prefix.
set(OSTREL_INSTALL_BINDIR games CACHE STRING "Where cmake --install puts the executables (relative to the prefix)")
set(OSTREL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/ostrel-life)
file(RELATIVE_PATH OSTREL_DATA_FROM_EXECUTABLES /prefix/${OSTREL_INSTALL_BINDIR} /prefix/${OSTREL_INSTALL_DATADIR})

foreach(kind beside installed)
  if(kind STREQUAL "installed")
    set(OSTREL_DATA_DIRECTORY ${OSTREL_DATA_FROM_EXECUTABLES})
    set(OSTREL_LIBRARY_PLACE "in their user's data directory")
  else()
    set(OSTREL_DATA_DIRECTORY "")
    set(OSTREL_LIBRARY_PLACE "beside themselves")
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/library_home/${kind}.cpp @ONLY CONTENT
"// Made by cmake/library_home.cmake: the executables that link this keep their
// library @OSTREL_LIBRARY_PLACE@ (library/library_home.h).
#include \"library/library_home.h\"

const char* const installed_data_directory = \"@OSTREL_DATA_DIRECTORY@\";
")
  add_library(ostrl-home-${kind} OBJECT ${CMAKE_BINARY_DIR}/library_home/${kind}.cpp)
  target_include_directories(ostrl-home-${kind} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
endforeach()

function(ostrel_library_home target kind)
  target_link_libraries(${target} PRIVATE ostrl-home-${kind})
endfunction()
