# SPDX-License-Identifier: MIT
# In a cross build the tests run under the emulator (CMAKE_CROSSCOMPILING_EMULATOR,
# which CMake puts before the tests and the build's helpers itself), and so
# must every program that a test starts: the executables whose paths the
# tests are built with get a shell script each, which runs the executable
# under the emulator and gives it the script's own path as argv[0]. The
# programs find their library and data from argv[0], so each script lies in
# emulated/ where its executable lies in the build tree, and emulated/stage
# finds the staged data through a link.
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(emulated ${CMAKE_BINARY_DIR}/emulated)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  get_target_property(definitions ostrl115-tests COMPILE_DEFINITIONS)
  set(emulated_definitions)
  foreach(definition IN LISTS definitions)
    if(definition MATCHES "^([A-Z_]+)=\"\\$<TARGET_FILE:([^>]+)>\"$")
      set(name ${CMAKE_MATCH_1})
      set(target ${CMAKE_MATCH_2})
      get_target_property(directory ${target} RUNTIME_OUTPUT_DIRECTORY)
      if(NOT directory)
        set(directory ${CMAKE_BINARY_DIR})
      endif()
      get_target_property(file_name ${target} OUTPUT_NAME)
      if(NOT file_name)
        set(file_name ${target})
      endif()
      file(RELATIVE_PATH place ${CMAKE_BINARY_DIR} ${directory}/${file_name})
      file(GENERATE OUTPUT ${emulated}/${place}
        CONTENT "#!/bin/sh\nexec ${emulator} -0 \"$0\" $<TARGET_FILE:${target}> \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      set(definition "${name}=\"${emulated}/${place}\"")
    endif()
    list(APPEND emulated_definitions "${definition}")
  endforeach()
  set_property(TARGET ostrl115-tests PROPERTY COMPILE_DEFINITIONS "${emulated_definitions}")
  file(MAKE_DIRECTORY ${emulated}/stage ${OSTREL_STAGE}/share)
  file(CREATE_LINK ${OSTREL_STAGE}/share ${emulated}/stage/share SYMBOLIC)
endif()
