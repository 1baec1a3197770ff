// SPDX-License-Identifier: MIT
// The cell field and its two lists: the whole state of the simulation.
//
// The field is one ring of 64000 cells, offset y * 320 + x; the neighbours of
// offset o are (o + d) mod 64000 for d = -321, -320, -319, -1, +1, +319, +320,
// +321, so rows 0 and 199 meet and the end of a row joins the next one.
// A cell byte holds alive in bit 7 and, while a step runs, the neighbour
// count in bits 0-3; between generations it is 0x00 or 0x80.
#pragma once

#include <cstdint>

constexpr uint16_t FIELD_CELLS = 64000;
constexpr uint32_t ALIVE_CAPACITY = 64040;   // entries; more than the field has cells
constexpr uint32_t EXIST_CAPACITY = 32016;   // entries
constexpr uint8_t CELL_ALIVE = 0x80;
constexpr uint8_t CELL_DEAD = 0x00;

// The neighbour offsets in the order up-left, up, up-right, left, right,
// down-left, down, down-right.
constexpr int NEIGHBOUR_DELTAS[8] = {-321, -320, -319, -1, 1, 319, 320, 321};

extern uint8_t* A_CELLS;    // 64000 cell bytes (a block of 64032); read or change them through field_cells
extern uint16_t* A_ALIVE;   // offsets of the live cells, live_cells of them; read it through alive_list
extern uint16_t* A_EXIST;   // the byte-wise sparse method's touched cells; unused by the packed step

extern uint16_t births;
extern uint16_t deaths;
extern uint16_t live_cells;
extern uint16_t exist_count;  // entries in A_EXIST
extern uint32_t total_sites;   // sum of live_cells at the start of every step
extern uint8_t birth_colour;   // colour of this generation's births; never 0
extern uint8_t* engine_picture;  // where a step draws births and deaths

// Rebuilds A_ALIVE and live_cells from A_CELLS, in ascending offset order.
void rebuild_alive();

// A_ALIVE, holding the live_cells offsets of the live cells. The generation
// step keeps the field packed and writes the list only when it is asked for
// here (in ascending order), so whoever reads A_ALIVE, or appends to it,
// asks first; live_cells is exact after every step anyway. What is appended
// or changed stays until the next step or rebuild_alive.
uint16_t* alive_list();

// A_CELLS, holding the field as it is now. The generation step keeps the
// field packed and writes its cell bytes only when they are asked for here,
// so whoever reads A_CELLS, or changes it, asks first (and, having changed
// it, calls rebuild_alive as before). The bytes stay as they were written
// or changed until the next step.
uint8_t* field_cells();
