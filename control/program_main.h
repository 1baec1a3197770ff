// The program's entry point, called by either host's main().
#pragma once

// argv[0] is the program's path (the library lives beside it); up to four
// parameters follow. Returns the exit code.
int program_main(int argc, char** argv);
