# SPDX-License-Identifier: MIT
# Writes OUTPUT_DIRECTORY/version.txt and version.cpp with the version of the
# source in SOURCE_ROOT:
#   RELEASE_VERSION               on the release commit, the one tagged vRELEASE_VERSION
#   RELEASE_VERSION+git.COMMIT    on any other commit (the first 7 digits of its hash)
#   RELEASE_VERSION+unknown       without git and outside a git archive
# A checkout asks git; the source archive of a commit (git archive, as
# scripts/release makes it) carries the commit and its tag in
# cmake/archive_commit.txt, which git fills in (export-subst). The files are
# written only when the version changed, so that a build with the same
# version builds nothing again.
cmake_minimum_required(VERSION 3.20)
set(release_tag v${RELEASE_VERSION})
set(commit "")
set(tags "")
find_package(Git QUIET)
if(EXISTS ${SOURCE_ROOT}/.git AND GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_ROOT} rev-parse HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    set(commit "")
  endif()
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_ROOT} tag --points-at HEAD
                  OUTPUT_VARIABLE tags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "\n" ";" tags "${tags}")
else()
  file(STRINGS ${SOURCE_ROOT}/cmake/archive_commit.txt archive REGEX "^(commit|tag) ")
  foreach(line ${archive})
    if(line MATCHES "^commit ([0-9a-f]+)$")
      set(commit ${CMAKE_MATCH_1})
    elseif(line MATCHES "^tag (.+)$")
      set(tags ${CMAKE_MATCH_1})
    endif()
  endforeach()
endif()

if(commit STREQUAL "")
  set(version ${RELEASE_VERSION}+unknown)
elseif(release_tag IN_LIST tags)
  set(version ${RELEASE_VERSION})
else()
  string(SUBSTRING ${commit} 0 7 short_commit)
  set(version ${RELEASE_VERSION}+git.${short_commit})
endif()

function(write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()
write_if_changed(${OUTPUT_DIRECTORY}/version.txt "${version}\n")
write_if_changed(${OUTPUT_DIRECTORY}/version.cpp
"// Made by cmake/describe_version.cmake.
#include \"version/version.h\"

const char* program_version() { return \"${version}\"; }
")
