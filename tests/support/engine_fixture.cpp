// SPDX-License-Identifier: MIT
#include "tests/support/engine_fixture.h"

#include <algorithm>
#include <set>

#include "tests/support/reference_life.h"

// Puts a test's own vectors behind the engine's global pointers, so that it can lay out a field,
// run a step and judge the outcome. After SetUp, set_live or restore gives the starting state and
// capture copies it; once the engine has stepped, expect_matches_reference runs the reference from
// that copy and compares. Guard values behind the field and the alive list stay in place during
// the test, and TearDown checks them before it drops the pointers.
int ring_cell(int x, int y) {
    // Division truncates towards zero, so a negative x needs its own rounding down: x = -1 gives
    // -(320 / 320) = -1 and column 319, x = -320 gives -(639 / 320) = -1 and column 0.
    const int row_carry = (x >= 0) ? x / 320 : -((319 - x) / 320);
    const int column = x - row_carry * 320;
    // The second % brings a negative remainder into 0..199: (-1, 0) has row -1, which becomes 199.
    const int row = (((y + row_carry) % 200) + 200) % 200;
    return row * 320 + column;
}

// The same seed gives the same square, drawn row by row; one_in = 1 makes every cell alive, and 0
// would divide by zero.
std::vector<int> random_square(int x0, int y0, int w, int h, int one_in, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<int> offsets;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (random() % static_cast<uint32_t>(one_in) == 0) offsets.push_back(ring_cell(x0 + x, y0 + y));
    return offsets;
}

uint8_t next_colour(uint8_t colour) {
    // 255 wraps to 0 in eight bits, and 0 is passed over for 1.
    ++colour;
    return colour == 0 ? uint8_t{1} : colour;
}

void EngineTest::SetUp() {
    std::fill(cells.begin() + FIELD_CELLS, cells.end(), CELL_GUARD);
    // Arbitrary colours, so that a pixel written where it must not be shows.
    std::mt19937 random(12345);
    // The remainder 0..254 plus 1 gives 1..255, so no pixel starts as 0.
    for (auto& pixel : picture) pixel = static_cast<uint8_t>(random() % 255 + 1);
    A_CELLS = cells.data();
    A_ALIVE = alive.data();
    A_EXIST = exist.data();
    engine_picture = picture.data();
    births = deaths = live_cells = exist_count = 0;
    total_sites = 0;
    birth_colour = 16;
}

void EngineTest::TearDown() {
    for (int i = FIELD_CELLS; i < CELL_BLOCK_BYTES; ++i)
        EXPECT_EQ(cells[i], CELL_GUARD) << "byte behind the field touched at " << i;
    for (uint32_t i = FIELD_CELLS; i < ALIVE_CAPACITY; ++i)
        EXPECT_EQ(alive[i], ALIVE_GUARD) << "A_ALIVE written beyond the field at " << i;
    A_CELLS = nullptr;
    A_ALIVE = nullptr;
    A_EXIST = nullptr;
    engine_picture = nullptr;
}

void EngineTest::set_live(const std::vector<int>& offsets) {
    field_cells();  // whoever writes the cells asks for them first
    // Stops at FIELD_CELLS so that the guard bytes behind the field survive.
    std::fill(cells.begin(), cells.begin() + FIELD_CELLS, CELL_DEAD);
    for (const int offset : offsets) cells[offset] = CELL_ALIVE;
    rebuild_alive();
}

std::vector<int> EngineTest::alive_set() const {
    // Asked for before live_cells and the entries are read.
    alive_list();
    std::vector<int> entries(alive.begin(), alive.begin() + live_cells);
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<int> EngineTest::nonzero_cells() const {
    field_cells();
    std::vector<int> offsets;
    for (int offset = 0; offset < FIELD_CELLS; ++offset)
        if (cells[offset] != 0) offsets.push_back(offset);
    return offsets;
}

EngineSnapshot EngineTest::capture() const {
    alive_list();
    field_cells();
    // The values follow the member order of EngineSnapshot; of A_EXIST only the count is kept, not
    // the entries.
    return EngineSnapshot{cells,       std::vector<uint16_t>(alive.begin(), alive.begin() + live_cells),
                          picture,     births,
                          deaths,      live_cells,
                          exist_count, total_sites,
                          birth_colour};
}

void EngineTest::restore(const EngineSnapshot& snapshot) {
    // Whoever writes the list or the cells asks for them first.
    alive_list();
    field_cells();
    cells = snapshot.cells;
    // Copies into the existing buffer, so A_ALIVE stays valid; entries past the snapshot's
    // live_cells keep their old values.
    std::copy(snapshot.alive.begin(), snapshot.alive.end(), alive.begin());
    picture = snapshot.picture;
    births = snapshot.births;
    deaths = snapshot.deaths;
    live_cells = snapshot.live_cells;
    exist_count = snapshot.exist_count;
    total_sites = snapshot.total_sites;
    birth_colour = snapshot.birth_colour;
    // The vectors may have reallocated on assignment.
    A_CELLS = cells.data();
    engine_picture = picture.data();
}

void EngineTest::expect_invariants() const {
    field_cells();
    int bad_bytes = 0;
    for (int offset = 0; offset < FIELD_CELLS; ++offset)
        if (cells[offset] != CELL_DEAD && cells[offset] != CELL_ALIVE) ++bad_bytes;
    EXPECT_EQ(bad_bytes, 0) << "cell bytes other than 0x00 and 0x80";
    const std::vector<int> listed = alive_set();
    // The list is sorted, so a cell listed twice stands side by side.
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "A_ALIVE lists a cell twice";
    EXPECT_EQ(listed, nonzero_cells()) << "A_ALIVE differs from the live cells";
}

void EngineTest::expect_matches_reference(const EngineSnapshot& before) const {
    // The reference gets the field alone, without the guard bytes.
    std::vector<uint8_t> reference_cells(before.cells.begin(), before.cells.begin() + FIELD_CELLS);
    std::vector<uint8_t> reference_picture = before.picture;
    const ReferenceCounts counts = reference_step(reference_cells, reference_picture, before.birth_colour);
    field_cells();
    EXPECT_TRUE(std::equal(reference_cells.begin(), reference_cells.end(), cells.begin())) << "field differs";
    EXPECT_EQ(reference_picture, picture) << "picture differs";
    EXPECT_EQ(births, counts.births);
    EXPECT_EQ(deaths, counts.deaths);
    EXPECT_EQ(live_cells, counts.live_cells);
    // A step adds the number of cells alive before it: 6 sites and 3 live cells give 9.
    EXPECT_EQ(total_sites, static_cast<uint32_t>(before.total_sites + before.live_cells));
    EXPECT_EQ(birth_colour, before.birth_colour) << "the step must not change birth_colour";
}

void expect_same_generation(const EngineSnapshot& a, const EngineSnapshot& b) {
    EXPECT_EQ(a.cells, b.cells) << "fields differ";
    EXPECT_EQ(a.picture, b.picture) << "pictures differ";
    EXPECT_EQ(a.births, b.births);
    EXPECT_EQ(a.deaths, b.deaths);
    EXPECT_EQ(a.live_cells, b.live_cells);
    EXPECT_EQ(a.total_sites, b.total_sites);
    // The order of A_ALIVE may differ between step methods, so it is ignored, while a repeated
    // entry still counts.
    std::multiset<uint16_t> a_alive(a.alive.begin(), a.alive.end());
    std::multiset<uint16_t> b_alive(b.alive.begin(), b.alive.end());
    EXPECT_EQ(a_alive, b_alive) << "A_ALIVE holds different cells";
}
