// The two packed planes the generation step works on, and the proof that the
// present one holds exactly the live cells when a step starts.
//
// Other parts of the program change A_CELLS directly and then rebuild
// A_ALIVE; the engine is not told. So the plane left by the last step is
// used only when A_ALIVE is, entry for entry, the list that step wrote:
// A_ALIVE lists every live cell whenever a step starts, so the live cells
// are then exactly the cells of that plane. Otherwise the plane is built
// afresh, from A_ALIVE or from the bytes of A_CELLS, which agree whenever a
// step starts. Nothing outside the engine needs to know about the planes.
#pragma once

#include <cstdint>

#include "engine/packed_ring.h"

// The present generation, padded (a pointer to group 0), equal to the cells
// listed in A_ALIVE.
const uint64_t* present_plane();
// One byte per row of the present plane: 1 where it has a live cell.
const uint8_t* present_rows();

// The plane that receives the next generation. Rows marked in stale_rows()
// still hold the cells of the generation before the present one; every
// other row is empty.
uint64_t* next_plane();
const uint8_t* stale_rows();

// Where the step lists the cells of the next generation; it has room for a
// whole field and LIST_SCRATCH entries behind it.
uint16_t* next_alive_list();

// Makes the next plane the present one, once A_ALIVE holds the first
// `count` entries of next_alive_list(). `group_flags` are the flags the
// step's next_state left for all 250 groups (0 for those it did not compute).
void advance_planes(uint32_t count, const uint8_t* group_flags);

// Fills the pads of a plane (a pointer to group 0) from the other end of the ring.
void fill_plane_pads(uint64_t* plane);
