// SPDX-License-Identifier: MIT
// The two packed planes the generation step works on. Between steps the
// present plane is the engine's own record of the live cells; A_ALIVE is
// written from it only when a part of the program asks for the list
// (alive_list in cells.h), so a step that nobody reads after costs no list.
//
// Other parts of the program change A_CELLS directly and then rebuild
// A_ALIVE, or ask for the list and append to it; the engine is not told
// what changed. So the present plane is used for the next step only when it
// can still be the field:
// - A_ALIVE was not written since the last step: nobody outside asked for
//   the list, so nobody changed it (rebuild_alive says so when it runs);
//   live_cells and the blocks are still those of the step.
// - A_ALIVE was written on request: it is still, entry for entry, the list
//   written then.
// Otherwise the plane is built afresh, from A_ALIVE or from the bytes of
// A_CELLS, which agree whenever a step starts.
//
// The step does not write the cell bytes either: A_CELLS is brought up to
// the present plane when it is asked for (field_cells in cells.h), by
// rebuild_alive, and before the plane is built afresh.
#pragma once

#include <cstdint>

#include "engine/packed_ring.h"

// The present generation, padded (a pointer to group 0), equal to the cells
// listed in A_ALIVE or, when the list was not written, to the engine's own
// record of them.
const uint64_t* present_plane();
// Rows of the strips, as bits: bit q set when row q of any strip (field
// rows q, 50 + q, 100 + q and 150 + q) holds a live cell of the present plane.
uint64_t present_rows();
// The number of live cells in the present plane.
uint32_t present_population();

// The plane that receives the next generation. The rows of the strips
// marked in stale_rows() may still hold cells of the generation before the
// present one; every other row is empty.
uint64_t* next_plane();
uint64_t stale_rows();

// Makes the next plane the present one, holding `population` live cells in
// the rows of the strips `live_rows` (as present_rows()); A_ALIVE and the
// bytes of A_CELLS are left as they are until someone asks (alive_list,
// field_cells).
void advance_planes(uint32_t population, uint64_t live_rows);

// rebuild_alive has made A_ALIVE the list of A_CELLS: the next step takes
// its plane from them.
void forget_present_plane();

// Fills the pads of a plane (a pointer to group 0) from the other end of the ring.
void fill_plane_pads(uint64_t* plane);
