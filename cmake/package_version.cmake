# SPDX-License-Identifier: MIT
# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the package takes the version the
# build wrote last, the one its executables print.
file(STRINGS ${CPACK_OSTREL_VERSION_FILE} CPACK_PACKAGE_VERSION LIMIT_COUNT 1)
