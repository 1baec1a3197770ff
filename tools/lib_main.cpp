// SPDX-License-Identifier: MIT
// ostrl115-lib: the pattern library from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "tools/library_tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return run_library_tool(argc > 0 ? argv[0] : "", arguments, std::cout, std::cerr);
}
