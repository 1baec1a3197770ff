// SPDX-License-Identifier: MIT
// The headless host's command line: host options, then the program's own.
#pragma once

#include <string>
#include <vector>

#include "host/headless/headless_host.h"

extern const char* const HEADLESS_USAGE;

// Reads the host options up to "--" or the first argument that is not one;
// the rest are the program's parameters. False with a message on error.
bool parse_headless_options(int argc, char** argv, HeadlessOptions& options,
                            std::vector<std::string>& program_arguments, std::string& error);
