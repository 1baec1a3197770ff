# SPDX-License-Identifier: MIT
# The Windows build's icon: the glider of desktop/icon.rle, drawn by
# ostrl115-icon at the sizes Windows shows, packed into an .ico
# (desktop/windows_icon.py) and linked into the window's executables as
# their first icon, which Explorer shows and SDL gives the window.
enable_language(RC)
set(OSTREL_WINDOWS_ICON_DIRECTORY ${CMAKE_BINARY_DIR}/windows-icon)
set(OSTREL_WINDOWS_ICON ${OSTREL_WINDOWS_ICON_DIRECTORY}/ostrel-life.ico)
set(icon_pngs)
foreach(size 16 32 48 256)
  set(png ${OSTREL_WINDOWS_ICON_DIRECTORY}/ostrel-life-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${OSTREL_WINDOWS_ICON_DIRECTORY}
    COMMAND ostrl115-icon ${OSTREL_DESKTOP}/icon.rle ${size} ${png}
    DEPENDS ostrl115-icon ${OSTREL_DESKTOP}/icon.rle
    VERBATIM)
  list(APPEND icon_pngs ${png})
endforeach()
add_custom_command(OUTPUT ${OSTREL_WINDOWS_ICON}
  COMMAND Python3::Interpreter ${OSTREL_DESKTOP}/windows_icon.py ${OSTREL_WINDOWS_ICON} ${icon_pngs}
  DEPENDS ${icon_pngs} ${OSTREL_DESKTOP}/windows_icon.py
  COMMENT "The Windows icon from desktop/icon.rle"
  VERBATIM)
add_custom_target(windows_icon DEPENDS ${OSTREL_WINDOWS_ICON})
file(CONFIGURE OUTPUT ${OSTREL_WINDOWS_ICON_DIRECTORY}/ostrel-life.rc CONTENT
"// Made by cmake/windows_icon.cmake.
1 ICON \"${OSTREL_WINDOWS_ICON}\"
")
set_source_files_properties(${OSTREL_WINDOWS_ICON_DIRECTORY}/ostrel-life.rc PROPERTIES
                            OBJECT_DEPENDS ${OSTREL_WINDOWS_ICON})
foreach(target ostrl115 ostrl115-installed)
  target_sources(${target} PRIVATE ${OSTREL_WINDOWS_ICON_DIRECTORY}/ostrel-life.rc)
  add_dependencies(${target} windows_icon)
endforeach()
