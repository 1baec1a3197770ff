# SPDX-License-Identifier: MIT
# The program's folders in their dependency order (ARCHITECTURE.md); the
# main build and the fuzz build both compile the program from them.
set(OSTREL_PROGRAM_FOLDERS engine state screens library library_screens play control)

# The .cpp files of those folders under root, into the variable named out.
function(ostrel_program_sources root out)
  set(patterns)
  foreach(folder ${OSTREL_PROGRAM_FOLDERS})
    list(APPEND patterns ${root}/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
