# SPDX-License-Identifier: MIT
# Every build's source files, folder by folder: the root build, the fuzz
# build (fuzz/) and the page's build (host/web/) all take their lists from
# here, so that a file added to a folder reaches every build of that folder.
#
# ostrel_sources(root) sets, for the source tree at root:
#   OSTREL_PROGRAM_SOURCES  the program: engine, state, screens, library,
#                           library_screens, play, control (ARCHITECTURE.md)
#   OSTREL_MACHINE_SOURCES  host/machine
#   OSTREL_PNG_SOURCES      host/render's PNG writer, whole-file reader, code
#                           page 437 and printable text, all that the library
#                           tool takes of it
#   OSTREL_RENDER_SOURCES   the rest of host/render
#   OSTREL_ZLIB_SOURCES     the two of host/render that need zlib (the PNG
#                           writer and the gzip font reader): the page has
#                           twins of its own for them
#   OSTREL_CAPTURE_SOURCES  host/capture
#   OSTREL_START_SOURCES    host/start
#   OSTREL_LIVE_SOURCES     host/live
#   OSTREL_HEADLESS_SOURCES host/headless, less its main()
#   OSTREL_SDL_SOURCES      host/sdl, less its main()
#   OSTREL_WEB_SOURCES      host/web, less the twins and the Node tool's part
#   OSTREL_WEB_TWIN_SOURCES the page's twins of the zlib users
#   OSTREL_TOOL_SOURCES     tools, less its two main()s and its zlib user
#   OSTREL_TOOL_ZLIB_SOURCES the tools' gzip reading, which needs zlib
#   OSTREL_TOOL_WEB_TWIN_SOURCES the page's twin of it, without zlib
# Each host's main() is named where its executable is made.
set(OSTREL_PROGRAM_FOLDERS engine state screens library library_screens play control)

function(ostrel_glob out)
  file(GLOB found CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

macro(ostrel_sources root)
  set(_patterns)
  foreach(_folder ${OSTREL_PROGRAM_FOLDERS})
    list(APPEND _patterns ${root}/${_folder}/*.cpp)
  endforeach()
  ostrel_glob(OSTREL_PROGRAM_SOURCES ${_patterns})
  # The library's file layer of the system built for: POSIX's, or Windows'.
  if(WIN32)
    list(REMOVE_ITEM OSTREL_PROGRAM_SOURCES ${root}/library/file_io.cpp)
  else()
    list(REMOVE_ITEM OSTREL_PROGRAM_SOURCES ${root}/library/file_io_windows.cpp)
  endif()
  ostrel_glob(OSTREL_MACHINE_SOURCES ${root}/host/machine/*.cpp)
  set(OSTREL_PNG_SOURCES ${root}/host/render/png_writer.cpp ${root}/host/render/whole_file.cpp
      ${root}/host/render/cp437.cpp ${root}/host/render/printable_text.cpp)
  set(OSTREL_ZLIB_SOURCES ${root}/host/render/png_writer.cpp ${root}/host/render/font_file_gzip.cpp)
  ostrel_glob(OSTREL_RENDER_SOURCES ${root}/host/render/*.cpp)
  list(REMOVE_ITEM OSTREL_RENDER_SOURCES ${OSTREL_PNG_SOURCES})
  ostrel_glob(OSTREL_CAPTURE_SOURCES ${root}/host/capture/*.cpp)
  ostrel_glob(OSTREL_START_SOURCES ${root}/host/start/*.cpp)
  ostrel_glob(OSTREL_LIVE_SOURCES ${root}/host/live/*.cpp)
  ostrel_glob(OSTREL_HEADLESS_SOURCES ${root}/host/headless/*.cpp)
  list(REMOVE_ITEM OSTREL_HEADLESS_SOURCES ${root}/host/headless/main.cpp)
  ostrel_glob(OSTREL_SDL_SOURCES ${root}/host/sdl/*.cpp)
  list(REMOVE_ITEM OSTREL_SDL_SOURCES ${root}/host/sdl/main.cpp)
  set(OSTREL_WEB_TWIN_SOURCES ${root}/host/web/canvas_png.cpp ${root}/host/web/font_file_plain.cpp)
  ostrel_glob(OSTREL_WEB_SOURCES ${root}/host/web/*.cpp)
  list(REMOVE_ITEM OSTREL_WEB_SOURCES ${OSTREL_WEB_TWIN_SOURCES} ${root}/host/web/copy_link.cpp)
  ostrel_glob(OSTREL_TOOL_SOURCES ${root}/tools/*.cpp)
  set(OSTREL_TOOL_ZLIB_SOURCES ${root}/tools/gzip_text.cpp)
  set(OSTREL_TOOL_WEB_TWIN_SOURCES ${root}/tools/gzip_text_without_zlib.cpp)
  list(REMOVE_ITEM OSTREL_TOOL_SOURCES ${root}/tools/lib_main.cpp ${root}/tools/icon_main.cpp
       ${OSTREL_TOOL_ZLIB_SOURCES} ${OSTREL_TOOL_WEB_TWIN_SOURCES})
endmacro()
