# SPDX-License-Identifier: MIT
# Copies SOURCE to OUTPUT with @OSTREL_VERSION@ replaced by the version in
# VERSION_FILE (cmake/version.cmake).
file(STRINGS ${VERSION_FILE} OSTREL_VERSION LIMIT_COUNT 1)
configure_file(${SOURCE} ${OUTPUT} @ONLY)
