# SPDX-License-Identifier: MIT
# The version every executable, the package, the manual pages and the page
# show: the project version of the top CMakeLists.txt, which is set there and
# nowhere else, made at every build into OSTREL_VERSION_DIRECTORY/version.txt
# and the library ostrl-version (version/version.h) by
# cmake/describe_version.cmake, which says which commit a build that is not
# a release's comes from.
get_filename_component(OSTREL_VERSION_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
if(NOT OSTREL_RELEASE_VERSION)
  # The web page's project has a version of its own: read the top one.
  file(STRINGS ${OSTREL_VERSION_SOURCE_ROOT}/CMakeLists.txt project_line REGEX "^project\\(ostrel_life VERSION")
  string(REGEX REPLACE ".* VERSION ([0-9.]+) .*" "\\1" OSTREL_RELEASE_VERSION "${project_line}")
endif()
set(OSTREL_VERSION_DIRECTORY ${CMAKE_BINARY_DIR}/version)
set(OSTREL_VERSION_FILE ${OSTREL_VERSION_DIRECTORY}/version.txt)
set(describe_version ${CMAKE_COMMAND} -DSOURCE_ROOT=${OSTREL_VERSION_SOURCE_ROOT}
    -DRELEASE_VERSION=${OSTREL_RELEASE_VERSION} -DOUTPUT_DIRECTORY=${OSTREL_VERSION_DIRECTORY}
    -P ${OSTREL_VERSION_SOURCE_ROOT}/cmake/describe_version.cmake)
# Once now, so that the files exist for what configuring reads; then at every
# build, which rewrites them only when the version changed.
execute_process(COMMAND ${describe_version} COMMAND_ERROR_IS_FATAL ANY)
add_custom_target(ostrel_version_files
  COMMAND ${describe_version}
  BYPRODUCTS ${OSTREL_VERSION_FILE} ${OSTREL_VERSION_DIRECTORY}/version.cpp
  COMMENT "The version from the project version and the commit"
  VERBATIM)
add_library(ostrl-version STATIC ${OSTREL_VERSION_DIRECTORY}/version.cpp)
target_include_directories(ostrl-version PUBLIC ${OSTREL_VERSION_SOURCE_ROOT})
add_dependencies(ostrl-version ostrel_version_files)
