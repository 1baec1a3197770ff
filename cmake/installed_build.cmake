# SPDX-License-Identifier: MIT
# The installed program: the executables that keep their library in their
# user's data directory, and what cmake --install puts beside them, made in
# build/stage/ laid out as the installation is (games/, share/...), so that
# the tests run the installed programs before anything is installed.
set(OSTREL_STAGE ${CMAKE_BINARY_DIR}/stage)
# Installing (and CPack) takes what is built, without building the tests
# first: scripts/package builds only what is installed.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(OSTREL_STAGE_DATA ${OSTREL_STAGE}/${OSTREL_INSTALL_DATADIR})
set(OSTREL_DESKTOP ${CMAKE_SOURCE_DIR}/desktop)

function(ostrel_installed_executable name source library)
  add_executable(${name}-installed ${source})
  target_link_libraries(${name}-installed PRIVATE ${library})
  ostrel_library_home(${name}-installed installed)
  set_target_properties(${name}-installed PROPERTIES OUTPUT_NAME ${name}
                        RUNTIME_OUTPUT_DIRECTORY ${OSTREL_STAGE}/${OSTREL_INSTALL_BINDIR})
  install(TARGETS ${name}-installed RUNTIME DESTINATION ${OSTREL_INSTALL_BINDIR})
endfunction()
ostrel_installed_executable(ostrl115 host/sdl/main.cpp ostrl-sdl)
if(WIN32)
  target_link_libraries(ostrl115-installed PRIVATE SDL2::SDL2main)
endif()
ostrel_installed_executable(ostrl115-headless host/headless/main.cpp ostrl-headless)
ostrel_installed_executable(ostrl115-lib tools/lib_main.cpp ostrl-tools)

set(STAGED_FILES)

# The starter library that the installed programs copy at their first start,
# made afresh from patterns/ whenever a pattern changes; the patterns go along.
file(GLOB STARTER_PATTERNS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/patterns/*.rle)
set(STARTER_DIRECTORY ${OSTREL_STAGE_DATA}/starter)
add_custom_command(OUTPUT ${STARTER_DIRECTORY}/OSTRL.DAT ${STARTER_DIRECTORY}/OSTRL.NDX
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${STARTER_DIRECTORY}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${STARTER_DIRECTORY}
  COMMAND ostrl115-lib --dir ${STARTER_DIRECTORY} starter ${CMAKE_SOURCE_DIR}/patterns
  DEPENDS ostrl115-lib ${STARTER_PATTERNS}
  COMMENT "The installed programs' starter library from patterns/"
  VERBATIM)
list(APPEND STAGED_FILES ${STARTER_DIRECTORY}/OSTRL.DAT)
install(FILES ${STARTER_DIRECTORY}/OSTRL.DAT ${STARTER_DIRECTORY}/OSTRL.NDX
        DESTINATION ${OSTREL_INSTALL_DATADIR}/starter)
install(FILES ${STARTER_PATTERNS} DESTINATION ${OSTREL_INSTALL_DATADIR}/patterns)

# The menu entry, and its icon drawn from a pattern at the sizes menus ask for.
install(FILES ${OSTREL_DESKTOP}/ostrel-life.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 256)
  set(icon_directory ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  set(icon ${OSTREL_STAGE}/${icon_directory}/ostrel-life.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${OSTREL_STAGE}/${icon_directory}
    COMMAND ostrl115-icon ${OSTREL_DESKTOP}/icon.rle ${size} ${icon}
    DEPENDS ostrl115-icon ${OSTREL_DESKTOP}/icon.rle
    COMMENT "The icon at ${size} px"
    VERBATIM)
  list(APPEND STAGED_FILES ${icon})
  install(FILES ${icon} DESTINATION ${icon_directory})
endforeach()

# The software centres' listing (AppStream) and its screenshot, which the
# headless host takes of a scripted run on a copy of the starter library,
# with the virtual clock and a fixed calendar time, so the same picture at
# every build.
set(OSTREL_METAINFO org.example.ostrel_life.metainfo.xml)
install(FILES ${OSTREL_DESKTOP}/${OSTREL_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(SCREENSHOT_RUN ${CMAKE_BINARY_DIR}/screenshot)
set(SCREENSHOT ${OSTREL_STAGE_DATA}/screenshots/random-field.png)
file(MAKE_DIRECTORY ${SCREENSHOT_RUN})
add_custom_command(OUTPUT ${SCREENSHOT}
  COMMAND ${CMAKE_COMMAND} -E rm -f OSTRL.DAT OSTRL.NDX random-field.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${OSTREL_STAGE_DATA}/screenshots
  COMMAND ${CMAKE_COMMAND} -E copy ${STARTER_DIRECTORY}/OSTRL.DAT ${STARTER_DIRECTORY}/OSTRL.NDX ${SCREENSHOT_RUN}
  COMMAND ostrl115-headless --library . --time 0 --clock 1 --script ${OSTREL_DESKTOP}/screenshot.script
  COMMAND ${CMAKE_COMMAND} -E copy random-field.png ${SCREENSHOT}
  WORKING_DIRECTORY ${SCREENSHOT_RUN}
  DEPENDS ostrl115-headless ${OSTREL_DESKTOP}/screenshot.script ${STARTER_DIRECTORY}/OSTRL.DAT
  COMMENT "The screenshot of the AppStream listing"
  VERBATIM)
list(APPEND STAGED_FILES ${SCREENSHOT})
install(FILES ${SCREENSHOT} DESTINATION ${OSTREL_INSTALL_DATADIR}/screenshots)

# Manual pages and the Debian changelog, compressed as Debian wants them:
# gzip -9 without a name or time stamp, so that every build gives the same bytes.
function(ostrel_gzipped source destination)
  get_filename_component(name ${source} NAME)
  set(compressed ${OSTREL_STAGE}/${destination}/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${OSTREL_STAGE}/${destination}
    COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" gzip ${source} ${compressed}
    DEPENDS ${source}
    VERBATIM)
  set(STAGED_FILES ${STAGED_FILES} ${compressed} PARENT_SCOPE)
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()
# The manual pages name the build's version (@OSTREL_VERSION@ in their header).
foreach(page ostrl115 ostrl115-headless ostrl115-lib)
  set(versioned_page ${OSTREL_VERSION_DIRECTORY}/man/${page}.6)
  add_custom_command(OUTPUT ${versioned_page}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${OSTREL_DESKTOP}/man/${page}.6 -DOUTPUT=${versioned_page}
            -DVERSION_FILE=${OSTREL_VERSION_FILE} -P ${CMAKE_SOURCE_DIR}/cmake/with_version.cmake
    DEPENDS ${OSTREL_DESKTOP}/man/${page}.6 ${OSTREL_VERSION_FILE} ${CMAKE_SOURCE_DIR}/cmake/with_version.cmake
    VERBATIM)
  ostrel_gzipped(${versioned_page} ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
# The Debian changelog, made from CHANGELOG.md.
set(OSTREL_DEBIAN_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog)
add_custom_command(OUTPUT ${OSTREL_DEBIAN_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
  COMMAND Python3::Interpreter ${OSTREL_DESKTOP}/debian_changelog.py ${CMAKE_SOURCE_DIR}/CHANGELOG.md
          ${PROJECT_VERSION} "Ostrel Life developers <ostrel-life@example.org>" ${OSTREL_DEBIAN_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${OSTREL_DESKTOP}/debian_changelog.py
  COMMENT "The Debian changelog from CHANGELOG.md"
  VERBATIM)
set(OSTREL_DOC_DIRECTORY ${CMAKE_INSTALL_DATADIR}/doc/ostrel-life)
ostrel_gzipped(${OSTREL_DEBIAN_CHANGELOG} ${OSTREL_DOC_DIRECTORY})
install(FILES ${OSTREL_DESKTOP}/copyright DESTINATION ${OSTREL_DOC_DIRECTORY})

add_custom_target(staged_files ALL DEPENDS ${STAGED_FILES})
add_dependencies(staged_files ostrel_version_files)
