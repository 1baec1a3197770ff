# SPDX-License-Identifier: MIT
# Debian's hardening flags, as dpkg-buildflags gives them to a package build
# (with hardening=+all: fortified functions, stack protector, read-only
# relocations bound at start; GCC makes PIE by default), for the target
# architecture (DEB_HOST_ARCH, which the arm64 cross build sets). The build
# type keeps choosing the optimisation: Debian's -O2 is stripped, and so is
# -g, as the package ships stripped executables without a debug package.
# Its -ffile-prefix-map takes the source directory out of what the compiler
# writes; the build directory, which may lie elsewhere, is mapped too.
# The sanitizer build (and the fuzz targets, a project of their own) stay
# without them: fortified functions and the sanitizers check the same
# calls in each other's way.
option(OSTREL_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(OSTREL_HARDENING AND NOT OSTREL_SANITIZE)
  find_program(OSTREL_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  set(host_architecture)
  if(OSTREL_DEB_HOST_ARCH)
    set(host_architecture DEB_HOST_ARCH=${OSTREL_DEB_HOST_ARCH})
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${host_architecture}
              ${OSTREL_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    set(OSTREL_${kind} "${flags}")
  endforeach()
  # Before the build type's flags, so that its -O3 and -DNDEBUG stay in force.
  set(CMAKE_CXX_FLAGS "${OSTREL_CPPFLAGS} ${OSTREL_CXXFLAGS} -ffile-prefix-map=${CMAKE_BINARY_DIR}=build ${CMAKE_CXX_FLAGS}")
  set(CMAKE_EXE_LINKER_FLAGS "${OSTREL_LDFLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
endif()
