// SPDX-License-Identifier: MIT
// The hidden timing run (/T generations image): a fixed number of
// generations on a library image as fast as they go, then three lines of
// figures on standard output.
#pragma once

#include <cstdint>

extern uint16_t bench_generations;
extern int16_t bench_image;  // a position in pattern_table

void read_benchmark_args(int argc, char** argv);
// Runs, shuts the program down and prints the figures.
void run_benchmark();
