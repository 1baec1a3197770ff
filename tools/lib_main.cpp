// SPDX-License-Identifier: MIT
// ostrl115-lib: the pattern library from the command line.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tools/library_tool.h"

int main(int argc, char** argv) {
    // A file-size limit fails the write with EFBIG, which the change then
    // reports and undoes, instead of ending the tool half way.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return run_library_tool(argc > 0 ? argv[0] : "", arguments, std::cout, std::cerr);
}
