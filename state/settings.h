// SPDX-License-Identifier: MIT
// What the command line chose for the whole run.
#pragma once

#include <cstdint>

// idle_mode values: the letter after the slash of the first parameter.
constexpr uint8_t IDLE_NOTHING = 0;
constexpr uint8_t IDLE_RANDOM_SHAPES = 1;    // I
constexpr uint8_t IDLE_NEXT_FILE = 'F';
constexpr uint8_t IDLE_RANDOM_FILL = 'R';
constexpr uint8_t IDLE_BENCHMARK = 'T';

constexpr uint16_t DEFAULT_DULL_DELAY = 499;
constexpr uint8_t DEFAULT_DENSITY = 4;
constexpr uint8_t DEFAULT_RAND_SIZE = 150;

extern uint8_t idle_mode;
extern uint16_t dull_delay;   // generations of equal activity before the idle action
extern uint8_t density;       // a random fill makes one cell in density live
extern uint8_t rand_size;     // side of the random square

// A decimal number as the C library's atoi reads it: leading blanks and a
// sign, digits up to the first other character, 0 without digits. Kept in
// 32 bits so the callers' modulo arithmetic is exact.
int32_t parse_decimal(const char* text);

// True when the first parameter asks for the usage text ("/?").
bool asks_for_usage(int argc, char** argv);
void print_usage();

// Sets idle_mode, dull_delay, density and rand_size from the parameters.
void read_settings(int argc, char** argv);
