// SPDX-License-Identifier: MIT
#include "state/settings.h"

#include <cstdio>

// Turns the command line into the four settings of the run and prints the usage text.
// read_settings takes each parameter by position, and a missing, zero or non-numeric number falls
// back to its default.
uint8_t idle_mode = IDLE_NOTHING;
uint16_t dull_delay = DEFAULT_DULL_DELAY;
uint8_t density = DEFAULT_DENSITY;
uint8_t rand_size = DEFAULT_RAND_SIZE;

int32_t parse_decimal(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' ||
           *text == '\r')
        ++text;
    bool negative = false;
    // The increment steps over either sign, but only a minus sets negative.
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    uint32_t value = 0;  // wraps like the 16- and 32-bit arithmetic of a DOS atoi
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

bool asks_for_usage(int argc, char** argv) {
    // The test for an empty parameter comes first, since its second character would lie past the
    // terminator. The first character is free, so -? asks for the usage text too.
    return argc > 1 && argv[1][0] != 0 && argv[1][1] == '?';
}

void print_usage() {
    std::puts("Ostrel Life  1.15  Copyright (c) 2026 the Ostrel Life developers\n"
              "ostrl115 [/[?][I][F][R]] [(delay)] [(density)] [(rand size)]");
    std::puts("FIRST PARAMETER");
    std::puts("/?\tThis screen");
    std::puts("/I\tRandom input on idle");
    std::puts("/F\tRead files sequentially on idle");
    std::puts("/R\tRandom fill.  The last two parameters affect this one.");
    std::puts("SECOND PARAMETER");
    std::puts("(delay)\tenter the number of generations of life to wait before reacting to dull\n"
              "\tpatterns.");
    std::puts("THIRD AND FOURTH PARAMETERS");
    std::puts("(density)\tA value of 4 indicates that on a random fill, 1 in 4 pixels will\tbe set");
    std::puts("(rand size)\tSize of random filled area.  Default is 150.");
}

namespace {

// Only the second character counts, so /i, -i and xI all select I.
uint8_t idle_mode_from(const char* first) {
    if (first[0] == 0) return IDLE_NOTHING;
    char letter = first[1];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    switch (letter) {
    case 'I': return IDLE_RANDOM_SHAPES;
    case 'F': return IDLE_NEXT_FILE;
    case 'R': return IDLE_RANDOM_FILL;
    case 'T': return IDLE_BENCHMARK;
    default: return IDLE_NOTHING;
    }
}

// A missing parameter reads as 0, which read_settings replaces with the default.
int32_t parameter(int argc, char** argv, int index) {
    return index < argc ? parse_decimal(argv[index]) : 0;
}

}  // namespace

void read_settings(int argc, char** argv) {
    idle_mode = argc > 1 ? idle_mode_from(argv[1]) : IDLE_NOTHING;
    // The cast comes before the test for 0, so values wrap first: 65536 becomes 0 and then 499,
    // while -1 becomes 65535.
    dull_delay = static_cast<uint16_t>(parameter(argc, argv, 2));
    if (dull_delay == 0) dull_delay = DEFAULT_DULL_DELAY;
    // Wraps at 256 in the same way: 256 ends as the default, 257 as 1. The same holds for
    // rand_size.
    density = static_cast<uint8_t>(parameter(argc, argv, 3));
    if (density == 0) density = DEFAULT_DENSITY;
    rand_size = static_cast<uint8_t>(parameter(argc, argv, 4));
    if (rand_size == 0) rand_size = DEFAULT_RAND_SIZE;
}
