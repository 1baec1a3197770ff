// SPDX-License-Identifier: MIT
// The version of this build, as --version shows it: the project version, and
// on any commit but the release's the commit it was built from
// ("1.15.1+git.c28f999"). The build makes its definition (cmake/version.cmake).
#pragma once

const char* program_version();
