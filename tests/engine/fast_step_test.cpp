// SPDX-License-Identifier: MIT
// The engine's packed step against the straightforward byte-wise step
// (straight_step.h), generation by generation: cell bytes, picture,
// counters and A_ALIVE as a set (ascending after a dense step). The packed
// step keeps no touched list: A_EXIST and exist_count stay as they were.
// Every test runs once with each set of inner loops this processor can run.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/packed_ring.h"
#include "engine/plane_state.h"
#include "engine/step_kernels.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/reference_life.h"
#include "tests/support/straight_step.h"

namespace {

class FastStepTest : public EngineTest, public ::testing::WithParamInterface<const StepKernels*> {
protected:
    void SetUp() override {
        if (GetParam() == &AVX2_STEP_KERNELS && !avx2_step_kernels_usable())
            GTEST_SKIP() << "this processor has no AVX2";
        if (GetParam() == &AVX512_STEP_KERNELS && !avx512_step_kernels_usable())
            GTEST_SKIP() << "this processor has no AVX-512";
        EngineTest::SetUp();
        saved_kernels = step_kernels;
        step_kernels = GetParam();
    }
    void TearDown() override {
        if (saved_kernels == nullptr) return;  // skipped before the set-up
        step_kernels = saved_kernels;
        EngineTest::TearDown();
    }

    // Runs `straight` and then `fast` from the present state and expects
    // the same results; leaves the fast step's result in place.
    void compare_step(void (*straight)(), void (*fast)(), const std::string& what) {
        SCOPED_TRACE(what);
        const EngineSnapshot before = capture();
        const bool dense = fast == dense_step || (fast == next_generation && before.live_cells >= 1000);
        straight();
        const EngineSnapshot expected = capture();
        restore(before);
        const std::vector<uint16_t> exist_before = exist;
        fast();
        const EngineSnapshot got = capture();
        expect_same_generation(got, expected);
        EXPECT_EQ(got.birth_colour, before.birth_colour);
        if (dense) {
            EXPECT_TRUE(std::is_sorted(got.alive.begin(), got.alive.end()))
                << "A_ALIVE not ascending after a dense step";
        }
        EXPECT_EQ(got.exist_count, before.exist_count);
        EXPECT_TRUE(exist == exist_before) << "A_EXIST written";
        expect_invariants();
    }

    // Compares `generations` steps of next_generation, advancing the colour
    // as the main loop does. Returns the live cells before each step.
    std::vector<int> compare_run(int generations, const std::string& what) {
        std::vector<int> live_before;
        for (int generation = 0; generation < generations && !HasFailure(); ++generation) {
            live_before.push_back(live_cells);
            compare_step(straight_next_generation, next_generation,
                         what + ", generation " + std::to_string(generation));
            birth_colour = next_colour(birth_colour);
        }
        return live_before;
    }

    const StepKernels* saved_kernels = nullptr;
};

std::string kernels_name(const ::testing::TestParamInfo<const StepKernels*>& info) { return info.param->name; }

}  // namespace

// The kernels by name, for the test's name and messages.
void PrintTo(const StepKernels* kernels, std::ostream* os) { *os << kernels->name; }

namespace {

// Off x86-64 the AVX2 and AVX-512 sets are the portable one again, which runs once.
std::vector<const StepKernels*> kernel_sets() {
    std::vector<const StepKernels*> sets{&PORTABLE_STEP_KERNELS};
    if (AVX2_STEP_KERNELS.next_state != PORTABLE_STEP_KERNELS.next_state) sets.push_back(&AVX2_STEP_KERNELS);
    if (AVX512_STEP_KERNELS.next_state_drawn != nullptr) sets.push_back(&AVX512_STEP_KERNELS);
    return sets;
}

INSTANTIATE_TEST_SUITE_P(FastStep, FastStepTest, ::testing::ValuesIn(kernel_sets()), kernels_name);

struct Soup {
    const char* name;
    int x0, y0, w, h, one_in;
    uint32_t seed;
};

}  // namespace

TEST_P(FastStepTest, SoupsFollowTheStraightStep) {
    const Soup soups[] = {
        {"soup in the middle", 85, 25, 150, 150, 4, 11},
        {"soup across the bottom-right corner", 250, 150, 140, 100, 3, 12},
        {"soup across the left edge", -40, 60, 90, 80, 4, 13},
        {"small soup across offset 0", -10, -10, 20, 20, 2, 14},
        {"thin soup", 0, 0, 320, 200, 16, 15},
    };
    for (const Soup& soup : soups) {
        set_live(random_square(soup.x0, soup.y0, soup.w, soup.h, soup.one_in, soup.seed));
        total_sites = 0xFFFFFF00u;  // wraps during the run
        birth_colour = 240;         // wraps too, past 0
        compare_run(60, soup.name);
    }
}

TEST_P(FastStepTest, FullFieldsFollowTheStraightStep) {
    struct Fill {
        const char* name;
        int one_in;  // 1: every cell
        uint32_t seed;
    };
    const Fill fills[] = {{"every cell", 1, 0}, {"half", 2, 21}, {"a quarter", 4, 22}, {"an eighth", 8, 23}};
    for (const Fill& fill : fills) {
        set_live(random_square(0, 0, 320, 200, fill.one_in, fill.seed));
        compare_run(fill.one_in == 1 ? 3 : 30, fill.name);
    }
    // Every cell but one in 16: crowded and alive in most words.
    std::vector<int> crowded;
    std::mt19937 random(24);
    for (int cell = 0; cell < FIELD_CELLS; ++cell)
        if (random() % 16 != 0) crowded.push_back(cell);
    set_live(crowded);
    compare_run(10, "nearly full");
}

TEST_P(FastStepTest, SmallPatternsOnTheSeamsFollowTheStraightStep) {
    struct Shape {
        const char* name;
        std::vector<std::pair<int, int>> cells;  // (column, row) from the anchor
    };
    const Shape shapes[] = {
        {"single cell", {{0, 0}}},
        {"blinker", {{-1, 0}, {0, 0}, {1, 0}}},
        {"block", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"glider", {{1, -1}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {"R-pentomino", {{0, -1}, {1, -1}, {-1, 0}, {0, 0}, {0, 1}}},
        {"lightweight spaceship", {{0, -1}, {3, -1}, {4, 0}, {0, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
    };
    // Anchors on the seams: the first and last cell, the ends of rows 0
    // and 1, the start of the last row, and one inside for comparison.
    const int anchors[] = {0, 319, 320, 63679, 63999, 1, 639, 63680, 32160};
    for (const Shape& shape : shapes) {
        for (const int anchor : anchors) {
            std::vector<int> offsets;
            for (const auto& [dx, dy] : shape.cells) offsets.push_back(ring_cell(anchor % 320 + dx, anchor / 320 + dy));
            set_live(offsets);
            compare_run(24, std::string(shape.name) + " at " + std::to_string(anchor));
        }
    }
}

TEST_P(FastStepTest, FieldsCrossingTheThresholdFollowTheStraightStep) {
    // Up: R-pentominoes 20 cells apart, 960 cells in all, grow past 1000.
    std::vector<int> seeds;
    for (int y = 10; y < 200 && seeds.size() < 960; y += 20)
        for (int x = 10; x < 320 && seeds.size() < 960; x += 20)
            for (const auto& [dx, dy] : {std::pair{0, -1}, {1, -1}, {-1, 0}, {0, 0}, {0, 1}})
                seeds.push_back(ring_cell(x + dx, y + dy));
    std::sort(seeds.begin(), seeds.end());
    set_live(seeds);
    const std::vector<int> growing = compare_run(40, "growing R-pentominoes");
    // Down: a crowded soup that thins out below 1000.
    set_live(random_square(128, 68, 64, 64, 2, 31));
    const std::vector<int> thinning = compare_run(150, "thinning soup");

    auto crosses = [](const std::vector<int>& live, bool upwards) {
        for (size_t i = 1; i < live.size(); ++i)
            if (upwards ? (live[i - 1] < 1000 && live[i] >= 1000) : (live[i - 1] >= 1000 && live[i] < 1000))
                return true;
        return false;
    };
    EXPECT_TRUE(crosses(growing, true)) << "the growing field never reached 1000 live cells";
    EXPECT_TRUE(crosses(thinning, false)) << "the thinning field never fell below 1000 live cells";
}

TEST_P(FastStepTest, EachMethodFollowsItsStraightTwinOnAnyField) {
    // The methods are also called directly, each on fields the other one
    // would get: the sparse one on a crowded field, the dense one on a
    // sparse field.
    auto generation_name = [](const char* what, int generation) { return what + std::to_string(generation); };
    set_live(random_square(0, 0, 320, 200, 3, 41));
    for (int generation = 0; generation < 6; ++generation)
        compare_step(straight_sparse_step, sparse_step, generation_name("sparse on a crowded field, ", generation));
    set_live(random_square(150, 90, 12, 12, 3, 42));
    for (int generation = 0; generation < 6; ++generation)
        compare_step(straight_dense_step, dense_step, generation_name("dense on a sparse field, ", generation));
    for (int generation = 0; generation < 6; ++generation)
        compare_step(straight_sparse_step, sparse_step, generation_name("sparse after dense, ", generation));
}

TEST_P(FastStepTest, ChangesBetweenStepsAreSeen) {
    // Other parts of the program change A_CELLS between steps and rebuild
    // A_ALIVE, or leave it in another order; the engine is not told.
    set_live(random_square(85, 25, 150, 150, 4, 51));
    std::mt19937 random(52);
    for (int round = 0; round < 30 && !HasFailure(); ++round) {
        compare_run(3, "round " + std::to_string(round));
        switch (round % 5) {
        case 0: {  // toggle cells anywhere, then rebuild
            for (int i = 0; i < 40; ++i) cells[random() % FIELD_CELLS] ^= CELL_ALIVE;
            rebuild_alive();
            break;
        }
        case 1: {  // move one live cell to a dead one: same number of cells
            const std::vector<int> live = nonzero_cells();
            if (live.empty()) break;
            int target = static_cast<int>(random() % FIELD_CELLS);
            while (cells[target] != 0) target = (target + 1) % FIELD_CELLS;
            cells[live[random() % live.size()]] = CELL_DEAD;
            cells[target] = CELL_ALIVE;
            rebuild_alive();
            break;
        }
        case 2:  // the same cells listed in another order
            std::shuffle(alive.begin(), alive.begin() + live_cells, random);
            break;
        case 3: {  // a new picture to draw into
            static std::vector<uint8_t> other(FIELD_CELLS, 77);
            picture = other;
            engine_picture = picture.data();
            break;
        }
        default:  // a cleared field with a new pattern
            set_live(random_square(static_cast<int>(random() % 320), static_cast<int>(random() % 200), 40, 40, 3,
                                   static_cast<uint32_t>(random())));
            break;
        }
    }
}

namespace {

// What the program may do between two steps (FastStepTest.TheListAsked...).
enum class Edit {
    none,
    toggle_and_rebuild,   // cells changed in A_CELLS, then rebuild_alive
    append_and_rebuild,   // the list asked for and cells appended to it, as toggle_cell does
    shuffle,              // the list asked for and put in another order
    borrow_and_rebuild,   // the block used as a copy buffer, as the library's delete does
    new_picture,          // the step pointed at another picture
    new_field,            // a cleared field with a new pattern
    move_last_in_place,   // the list asked for, its last cell moved: the entry and the cells changed in place
};
constexpr int EDIT_KINDS = 8;

struct Moment {
    bool read;  // the list asked for after the step
    Edit edit;  // then this
    uint32_t seed;
};

// Everything of a generation but the list, and the list as a set.
struct Seen {
    std::vector<uint8_t> cells;
    std::vector<uint8_t> picture;
    uint16_t births, deaths, live_cells;
    uint32_t total_sites;
    std::vector<uint16_t> listed;  // sorted
};

}  // namespace

TEST_P(FastStepTest, TheListAskedForAtAnyMomentIsTheStraightStepsList) {
    // The straightforward step writes A_ALIVE every generation; the engine's
    // step only when asked. Both run the same generations with the same
    // edits between them; the engine's list is read only at some of them,
    // so runs of steps go by with nobody reading it.
    auto apply = [this](const Moment& moment, std::vector<uint16_t>* appended) {
        std::mt19937 random(moment.seed);
        switch (moment.edit) {
        case Edit::none:
            break;
        case Edit::toggle_and_rebuild:
            field_cells();
            for (int i = 0; i < 30; ++i) cells[random() % FIELD_CELLS] ^= CELL_ALIVE;
            rebuild_alive();
            break;
        case Edit::append_and_rebuild: {
            field_cells();
            for (int i = 0; i < 5; ++i) {
                const uint16_t offset = static_cast<uint16_t>(random() % FIELD_CELLS);
                cells[offset] ^= CELL_ALIVE;
                uint16_t* const list = alive_list();
                list[live_cells++] = offset;
            }
            if (appended != nullptr) appended->assign(alive_list(), alive_list() + live_cells);
            rebuild_alive();
            break;
        }
        case Edit::shuffle: {
            uint16_t* const list = alive_list();
            std::shuffle(list, list + live_cells, random);
            break;
        }
        case Edit::borrow_and_rebuild:
            for (int i = 0; i < FIELD_CELLS / 2; ++i) alive[i] = static_cast<uint16_t>(random());
            rebuild_alive();
            break;
        case Edit::new_picture: {
            static std::vector<uint8_t> other(FIELD_CELLS);
            std::fill(other.begin(), other.end(), static_cast<uint8_t>(random() % 255 + 1));
            picture = other;
            engine_picture = picture.data();
            break;
        }
        case Edit::new_field:
            set_live(random_square(static_cast<int>(random() % 320), static_cast<int>(random() % 200), 60, 60, 3,
                                   static_cast<uint32_t>(random())));
            break;
        case Edit::move_last_in_place: {
            // The engine's list is ascending, so its highest cell is its last
            // entry, the one a comparison of the list could miss; the
            // straightforward step's list holds it where it does.
            uint16_t* const list = alive_list();
            if (live_cells == 0) break;
            uint16_t* const last = std::max_element(list, list + live_cells);
            field_cells();
            uint16_t offset = static_cast<uint16_t>(random() % FIELD_CELLS);
            while ((cells[offset] & CELL_ALIVE) != 0) offset = static_cast<uint16_t>((offset + 1) % FIELD_CELLS);
            cells[*last] ^= CELL_ALIVE;
            cells[offset] ^= CELL_ALIVE;
            *last = offset;
            break;
        }
        }
    };
    auto seen = [this](bool with_list) {
        field_cells();
        Seen now{cells, picture, births, deaths, live_cells, total_sites, {}};
        if (with_list) {
            now.listed.assign(A_ALIVE, A_ALIVE + live_cells);
            std::sort(now.listed.begin(), now.listed.end());
        }
        return now;
    };

    struct Start {
        const char* name;
        std::vector<int> live;
    };
    const Start starts[] = {
        {"crowded soup", random_square(85, 25, 150, 150, 4, 71)},
        {"sparse soup across the seams", random_square(290, 180, 60, 50, 5, 72)},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        std::mt19937 random(73);
        std::vector<Moment> plan(200);
        for (Moment& moment : plan) {
            moment.read = random() % 4 == 0;
            moment.edit = random() % 3 == 0 ? static_cast<Edit>(random() % EDIT_KINDS) : Edit::none;
            moment.seed = static_cast<uint32_t>(random());
        }
        set_live(start.live);
        const EngineSnapshot first = capture();

        // The straightforward step, whose list is always written.
        std::vector<Seen> expected;
        std::vector<std::vector<uint16_t>> expected_appended(plan.size());
        for (size_t g = 0; g < plan.size(); ++g) {
            straight_next_generation();
            birth_colour = next_colour(birth_colour);
            expected.push_back(seen(true));
            apply(plan[g], &expected_appended[g]);
        }

        restore(first);
        for (size_t g = 0; g < plan.size() && !HasFailure(); ++g) {
            SCOPED_TRACE(testing::Message() << "generation " << g);
            next_generation();
            birth_colour = next_colour(birth_colour);
            const Seen got = seen(false);
            EXPECT_EQ(got.cells, expected[g].cells) << "fields differ";
            EXPECT_EQ(got.picture, expected[g].picture) << "pictures differ";
            EXPECT_EQ(got.births, expected[g].births);
            EXPECT_EQ(got.deaths, expected[g].deaths);
            EXPECT_EQ(got.live_cells, expected[g].live_cells);
            EXPECT_EQ(got.total_sites, expected[g].total_sites);
            if (plan[g].read) {
                std::vector<uint16_t> listed(alive_list(), alive_list() + live_cells);
                EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << "the list is not ascending";
                EXPECT_EQ(listed, expected[g].listed) << "the list differs";
            }
            std::vector<uint16_t> appended;
            apply(plan[g], &appended);
            if (plan[g].edit == Edit::append_and_rebuild) {
                // The appends go behind the list of the generation, whether
                // or not it had been asked for before.
                ASSERT_EQ(appended.size(), expected_appended[g].size());
                const size_t listed = appended.size() - 5;
                std::sort(appended.begin(), appended.begin() + static_cast<std::ptrdiff_t>(listed));
                std::vector<uint16_t> want = expected[g].listed;
                want.insert(want.end(), expected_appended[g].end() - 5, expected_appended[g].end());
                EXPECT_EQ(appended, want) << "the appended list differs";
            }
        }
        // Every kind of edit came up, with and without a read before it.
        for (int kind = 1; kind < EDIT_KINDS; ++kind)
            for (const bool read : {false, true})
                EXPECT_TRUE(std::any_of(plan.begin(), plan.end(), [&](const Moment& m) {
                    return m.edit == static_cast<Edit>(kind) && m.read == read;
                })) << "edit " << kind << (read ? " after a read" : " without a read");
    }
}

TEST_P(FastStepTest, TheCellsAskedForAtAnyMomentAreTheStraightStepsCells) {
    // A step writes only the picture; the cell bytes catch up when asked
    // for, when rebuild_alive runs (a text screen's return asks nothing
    // first) and before the plane is built afresh from a list changed
    // behind the engine's back. Runs of steps go by with nobody asking.
    const std::vector<int> starts[] = {random_square(85, 25, 150, 150, 4, 81),
                                       random_square(290, 180, 60, 50, 5, 82)};
    for (const std::vector<int>& start : starts) {
        set_live(start);
        const EngineSnapshot first = capture();
        std::vector<std::vector<uint8_t>> expected_cells;
        std::vector<std::vector<uint8_t>> expected_pictures;
        for (int generation = 0; generation < 120; ++generation) {
            straight_next_generation();
            birth_colour = next_colour(birth_colour);
            expected_cells.emplace_back(cells.begin(), cells.begin() + FIELD_CELLS);
            expected_pictures.push_back(picture);
        }
        restore(first);
        rebuild_alive();
        std::mt19937 random(83);
        int asked = 0, rebuilt = 0, shuffled = 0;
        for (int generation = 0; generation < 120 && !HasFailure(); ++generation) {
            SCOPED_TRACE("generation " + std::to_string(generation));
            next_generation();
            birth_colour = next_colour(birth_colour);
            EXPECT_TRUE(picture == expected_pictures[generation]) << "pictures differ";
            auto expect_cells = [&](const char* how) {
                EXPECT_TRUE(std::equal(cells.begin(), cells.begin() + FIELD_CELLS,
                                       expected_cells[static_cast<size_t>(generation)].begin()))
                    << "cells differ, " << how;
            };
            switch (random() % 8) {
            case 0:
                field_cells();
                expect_cells("asked for");
                ++asked;
                break;
            case 1:
                rebuild_alive();
                expect_cells("after rebuild_alive");
                EXPECT_EQ(alive_set(), nonzero_cells());
                ++rebuilt;
                break;
            case 2: {  // the list put in another order: the next step builds its plane afresh
                uint16_t* const list = alive_list();
                std::shuffle(list, list + live_cells, random);
                ++shuffled;
                break;
            }
            default:
                break;
            }
        }
        EXPECT_GT(asked, 0);
        EXPECT_GT(rebuilt, 0);
        EXPECT_GT(shuffled, 0);
    }
}

TEST_P(FastStepTest, EverySetGivesThePortableSetsStepOnEdgesSeamsAndDensities) {
    // The sets write a word's cells in different units (a word, half a
    // word, a whole group of four strips), so the fields put changes at
    // each edge of the ring, across the seams between the strips (rows 49
    // and 50, 99 and 100, 149 and 150) and the ring's own seam at offset 0,
    // and on dense and sparse fields. The pictures start as arbitrary
    // colours, so a pixel written where no cell changed shows.
    if (GetParam() == &PORTABLE_STEP_KERNELS) GTEST_SKIP() << "the portable set is what the others are compared with";
    struct Field {
        const char* name;
        int x0, y0, w, h, one_in;
    };
    const Field fields[] = {
        {"top rows", 0, 0, 320, 3, 2},
        {"bottom rows", 0, 197, 320, 3, 2},
        {"left columns", 0, 0, 3, 200, 2},
        {"right columns", 317, 0, 3, 200, 2},
        {"the seam at offset 0", -6, -3, 12, 6, 2},
        {"across the first strip seam", 0, 47, 320, 6, 2},
        {"across the second strip seam", 0, 97, 320, 6, 2},
        {"across the third strip seam", 0, 147, 320, 6, 2},
        {"dense", 0, 0, 320, 200, 2},
        {"sparse", 0, 0, 320, 200, 60},
    };
    std::mt19937 random(71);
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        for (auto& pixel : picture) pixel = static_cast<uint8_t>(random() % 255 + 1);
        set_live(random_square(field.x0, field.y0, field.w, field.h, field.one_in, static_cast<uint32_t>(random())));
        birth_colour = 250;  // wraps past 0 during the run
        const EngineSnapshot start = capture();
        std::vector<EngineSnapshot> expected;
        step_kernels = &PORTABLE_STEP_KERNELS;
        for (int generation = 0; generation < 12; ++generation) {
            next_generation();
            birth_colour = next_colour(birth_colour);
            expected.push_back(capture());
        }
        step_kernels = GetParam();
        restore(start);
        rebuild_alive();
        for (int generation = 0; generation < 12 && !HasFailure(); ++generation) {
            SCOPED_TRACE("generation " + std::to_string(generation));
            next_generation();
            birth_colour = next_colour(birth_colour);
            const EngineSnapshot got = capture();
            EXPECT_TRUE(got.cells == expected[generation].cells) << "cell bytes differ";
            EXPECT_TRUE(got.picture == expected[generation].picture) << "pictures differ";
            EXPECT_EQ(got.births, expected[generation].births);
            EXPECT_EQ(got.deaths, expected[generation].deaths);
            EXPECT_EQ(got.live_cells, expected[generation].live_cells);
        }
    }
}

TEST_P(FastStepTest, BarePlaneStepMatchesTheReference) {
    // The benchmark's floor: the next state of the whole packed ring.
    const std::vector<int> live = random_square(0, 0, 320, 200, 3, 61);
    alignas(32) static uint64_t planes[2][PLANE_WORDS];
    uint64_t* const now = planes[0] + STRIPS * PAD_GROUPS;
    uint64_t* const next = planes[1] + STRIPS * PAD_GROUPS;
    std::fill(planes[0], planes[0] + PLANE_WORDS, uint64_t{0});
    std::vector<uint8_t> field(FIELD_CELLS, 0);
    for (const int cell : live) {
        now[word_slot(cell / 64)] |= uint64_t{1} << (cell % 64);
        field[cell] = CELL_ALIVE;
    }
    fill_plane_pads(now);
    GetParam()->next_state_bare(now, next);
    std::vector<uint8_t> scratch(FIELD_CELLS, 0);
    reference_step(field, scratch, 1);
    int wrong = 0;
    for (int cell = 0; cell < FIELD_CELLS; ++cell)
        if (((next[word_slot(cell / 64)] >> (cell % 64)) & 1) != (field[cell] != 0 ? 1u : 0u)) ++wrong;
    EXPECT_EQ(wrong, 0);
}
