// SPDX-License-Identifier: MIT
// The starter images in patterns/: every file is a well-formed RLE image that
// fits the field, and each one behaves on the ring as the pattern it is named
// after is known to behave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tests/support/reference_life.h"
#include "tools/pattern_formats.h"

namespace {

constexpr int FIELD_WIDTH = 320;
constexpr int FIELD_HEIGHT = 200;
using Field = std::vector<uint8_t>;

const std::filesystem::path PATTERNS = PATTERNS_DIRECTORY;

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file names of patterns/*.rle, sorted.
std::vector<std::string> pattern_files() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(PATTERNS))
        if (entry.path().extension() == ".rle") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

Pattern load(const std::string& file) {
    Pattern pattern;
    std::string error;
    EXPECT_TRUE(parse_rle(read_text(PATTERNS / file), file, pattern, error)) << error;
    return pattern;
}

// Where a pattern's box starts when it is centred on the field.
int left_of(const Pattern& pattern) { return (FIELD_WIDTH - pattern.width) / 2; }
int top_of(const Pattern& pattern) { return (FIELD_HEIGHT - pattern.height) / 2; }

Field centred(const Pattern& pattern) {
    Field field(REFERENCE_CELLS, 0);
    for (const auto& [x, y] : pattern.cells)
        field[(top_of(pattern) + y) * FIELD_WIDTH + left_of(pattern) + x] = 0x80;
    return field;
}

int population(const Field& field) {
    return static_cast<int>(std::count_if(field.begin(), field.end(), [](uint8_t cell) { return cell != 0; }));
}

// A pattern centred on the field and the generations it has gone through.
struct History {
    explicit History(const Pattern& pattern) : cells(centred(pattern)), picture(REFERENCE_CELLS, 0) {
        populations.push_back(population(cells));
    }
    void step() { populations.push_back(reference_step(cells, picture, 1).live_cells); }
    void run_to(int generation) {
        while (static_cast<int>(populations.size()) <= generation) step();
    }
    Field cells;
    Field picture;
    std::vector<int> populations;  // by generation
};

int ring_offset(int offset) { return ((offset % REFERENCE_CELLS) + REFERENCE_CELLS) % REFERENCE_CELLS; }

// The field moved dx columns and dy rows along the ring.
Field shifted(const Field& field, int dx, int dy) {
    Field moved(REFERENCE_CELLS, 0);
    for (int offset = 0; offset < REFERENCE_CELLS; ++offset)
        if (field[offset] != 0) moved[ring_offset(offset + dy * FIELD_WIDTH + dx)] = 0x80;
    return moved;
}

std::vector<int> live_offsets(const Field& field) {
    std::vector<int> live;
    for (int offset = 0; offset < REFERENCE_CELLS; ++offset)
        if (field[offset] != 0) live.push_back(offset);
    return live;
}

// Whether `later` is `earlier` moved by some distance along the ring (or not moved).
bool is_translate(const Field& earlier, const Field& later) {
    const std::vector<int> from = live_offsets(earlier);
    const std::vector<int> to = live_offsets(later);
    if (from.size() != to.size()) return false;
    if (from.empty()) return true;
    for (const int target : to) {
        const int distance = target - from.front();
        if (std::all_of(from.begin(), from.end(),
                        [&](int offset) { return later[ring_offset(offset + distance)] != 0; }))
            return true;
    }
    return false;
}

// The live cells inside a rectangle of the field (columns and rows as given, not wrapped).
std::vector<int> cells_in(const Field& field, int left, int top, int width, int height) {
    std::vector<int> live;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (field[y * FIELD_WIDTH + x] != 0) live.push_back((y - top) * width + (x - left));
    return live;
}

// The populations of generations 0 to `last` of a pattern on an open plane
// without edges, for a history that runs past the ring's wrap.
std::vector<int> open_plane_populations(const Pattern& pattern, int last) {
    const auto key = [](int64_t x, int64_t y) { return x * 0x100000000LL + (y + 0x80000000LL); };
    std::unordered_set<int64_t> live;
    for (const auto& [x, y] : pattern.cells) live.insert(key(x, y));
    std::vector<int> populations{static_cast<int>(live.size())};
    for (int generation = 1; generation <= last; ++generation) {
        std::unordered_map<int64_t, int> neighbours;
        for (const int64_t cell : live) {
            const int64_t x = cell >> 32;
            const int64_t y = (cell & 0xFFFFFFFFLL) - 0x80000000LL;
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0) ++neighbours[key(x + dx, y + dy)];
        }
        std::unordered_set<int64_t> next;
        for (const auto& [cell, count] : neighbours)
            if (count == 3 || (count == 2 && live.count(cell) != 0)) next.insert(cell);
        live.swap(next);
        populations.push_back(static_cast<int>(live.size()));
    }
    return populations;
}

// Oscillators come back to their cells after `period` generations, spaceships
// to their shape moved by (dx, dy); neither is a copy of its start earlier.
struct Periodic {
    const char* file;
    int period, dx, dy;
};
const Periodic PERIODIC[] = {
    {"blinker-field.rle", 2, 0, 0}, {"pulsar.rle", 3, 0, 0},       {"caterer.rle", 3, 0, 0},
    {"jam.rle", 3, 0, 0},           {"mold.rle", 4, 0, 0},         {"mazing.rle", 4, 0, 0},
    {"pinwheel.rle", 4, 0, 0},      {"koks-galaxy.rle", 8, 0, 0},  {"tumbler.rle", 14, 0, 0},
    {"pentadecathlon.rle", 15, 0, 0},
    {"glider-fleet.rle", 4, 1, 1},  {"lwss-fleet.rle", 4, 2, 0},   {"mwss-fleet.rle", 4, -2, 0},
    {"hwss-fleet.rle", 4, -2, 0},
};

// What is known of each methuselah: its cells, the generation from which its
// population stays at its final value (0 cells: it dies), and a number of
// generations it stays busy for (its population changes within every 20 of
// them). Where a history stays clear of the ring's wrap it is followed on the
// ring; the acorn's runs far past it, so it is followed on an open plane.
struct Methuselah {
    const char* file;
    int cells;
    bool open_plane;
    int settles_at, settled_population;  // settles_at 0: not checked
    int busy_through;
};
const Methuselah METHUSELAHS[] = {
    {"diehard.rle", 7, false, 130, 0, 0},
    {"r-pentomino.rle", 5, false, 1103, 116, 1000},
    {"b-heptomino.rle", 7, false, 148, 28, 140},
    {"acorn.rle", 7, true, 5206, 633, 5200},
    {"rabbits.rle", 9, false, 0, 0, 1000},
};

const char* const GUN = "gosper-glider-gun.rle";
const char* const PUFFER = "puffer-train.rle";
const char* const FIELD_FILLER = "methuselahs.rle";
const char* const FIELD_FILLER_PARTS[] = {"acorn.rle", "r-pentomino.rle", "b-heptomino.rle", "rabbits.rle"};
const char* const SOUPS[] = {"soup-64.rle", "soup-160.rle"};

TEST(StarterPatterns, FilesAreWellFormedRleThatFitsTheField) {
    const std::vector<std::string> files = pattern_files();
    EXPECT_GE(files.size(), 15u);
    EXPECT_LE(files.size(), 25u);
    const std::regex file_name("[a-z0-9]+(-[a-z0-9]+)*\\.rle");
    const std::regex header("x = ([0-9]+), y = ([0-9]+), rule = B3/S23");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(std::regex_match(file, file_name));
        const std::string text = read_text(PATTERNS / file);
        std::istringstream lines(text);
        std::string line;
        std::vector<std::string> all;
        while (std::getline(lines, line)) all.push_back(line);
        ASSERT_GE(all.size(), 3u);
        EXPECT_EQ(all[0].rfind("#N ", 0), 0u) << all[0];
        std::size_t at = 1;
        while (at < all.size() && all[at].rfind("#C", 0) == 0) ++at;
        ASSERT_LT(at, all.size());
        std::smatch size;
        ASSERT_TRUE(std::regex_match(all[at], size, header)) << all[at];
        for (const std::string& each : all) EXPECT_LE(each.size(), 70u) << each;
        for (std::size_t body = at + 1; body < all.size(); ++body)
            EXPECT_EQ(all[body].find_first_not_of("0123456789bo$!"), std::string::npos) << all[body];
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(all.back().back(), '!');

        const Pattern pattern = load(file);
        EXPECT_EQ(pattern.name, all[0].substr(3));
        EXPECT_EQ(pattern.width, std::stoi(size[1]));
        EXPECT_EQ(pattern.height, std::stoi(size[2]));
        EXPECT_GE(pattern.width, 1);
        EXPECT_GE(pattern.height, 1);
        EXPECT_LE(pattern.width, FIELD_WIDTH);
        EXPECT_LE(pattern.height, FIELD_HEIGHT);
        const std::set<std::pair<int, int>> distinct(pattern.cells.begin(), pattern.cells.end());
        EXPECT_EQ(distinct.size(), pattern.cells.size());
        for (const auto& [x, y] : pattern.cells) {
            EXPECT_TRUE(x >= 0 && x < pattern.width && y >= 0 && y < pattern.height) << x << "," << y;
        }
    }
}

TEST(StarterPatterns, NamesAreShortAndUniqueAndTheAcornComesFirst) {
    std::vector<std::string> names;
    for (const std::string& file : pattern_files()) {
        const std::string name = load(file).name;
        EXPECT_FALSE(name.empty()) << file;
        EXPECT_LE(name.size(), 13u) << file;
        names.push_back(name);
    }
    ASSERT_FALSE(names.empty());
    // The library sorts names as unsigned bytes; entry 0 is shown at start.
    const auto by_bytes = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    };
    std::sort(names.begin(), names.end(), by_bytes);
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name appears twice";
    EXPECT_EQ(names.front(), "Acorn");
}

TEST(StarterPatterns, EveryFileHasItsBehaviourChecked) {
    std::set<std::string> checked{GUN, PUFFER, FIELD_FILLER};
    for (const Periodic& each : PERIODIC) checked.insert(each.file);
    for (const Methuselah& each : METHUSELAHS) checked.insert(each.file);
    for (const char* soup : SOUPS) checked.insert(soup);
    const std::vector<std::string> files = pattern_files();
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), checked);
}

TEST(StarterPatterns, OscillatorsAndSpaceshipsRepeatAfterTheirPeriodAndNotBefore) {
    for (const Periodic& each : PERIODIC) {
        SCOPED_TRACE(each.file);
        History run(load(each.file));
        const Field start = run.cells;
        for (int generation = 1; generation < each.period; ++generation) {
            run.step();
            EXPECT_FALSE(is_translate(start, run.cells)) << "repeats after " << generation;
        }
        run.step();
        EXPECT_TRUE(run.cells == shifted(start, each.dx, each.dy));
    }
}

TEST(StarterPatterns, MethuselahsFollowTheirKnownHistories) {
    constexpr int WINDOW = 20;
    for (const Methuselah& each : METHUSELAHS) {
        SCOPED_TRACE(each.file);
        const Pattern pattern = load(each.file);
        EXPECT_EQ(static_cast<int>(pattern.cells.size()), each.cells);
        const int last = std::max(each.settles_at + WINDOW, each.busy_through);
        std::vector<int> populations;
        if (each.open_plane) {
            populations = open_plane_populations(pattern, last);
        } else {
            History run(pattern);
            run.run_to(last);
            populations = run.populations;
        }
        if (each.settles_at > 0) {
            EXPECT_NE(populations[each.settles_at - 1], each.settled_population);
            for (int generation = each.settles_at; generation <= last; ++generation)
                EXPECT_EQ(populations[generation], each.settled_population) << "generation " << generation;
        }
        for (int start = 0; start + WINDOW <= each.busy_through; start += WINDOW) {
            const auto first = populations.begin() + start;
            EXPECT_NE(std::adjacent_find(first, first + WINDOW + 1, std::not_equal_to<int>()), first + WINDOW + 1)
                << "no change from generation " << start << " to " << start + WINDOW;
        }
    }
}

TEST(StarterPatterns, GosperGunAddsAGliderHeadingDownRightEveryThirtyGenerations) {
    const Pattern gun = load(GUN);
    const int left = left_of(gun);
    const int top = top_of(gun);
    History run(gun);
    // Every 30 generations the gun is back in its drawn phase, one glider more.
    const std::vector<int> drawn = cells_in(run.cells, left, top, gun.width, gun.height);
    for (int generation = 30; generation <= 270; generation += 30) {
        SCOPED_TRACE(generation);
        run.run_to(generation);
        EXPECT_EQ(cells_in(run.cells, left, top, gun.width, gun.height), drawn);
        EXPECT_EQ(run.populations[generation] - run.populations[generation - 30], 5);
    }
    // Outside its own box there are only the gliders, below it and to the right.
    for (const int offset : live_offsets(run.cells)) {
        const int x = offset % FIELD_WIDTH;
        const int y = offset / FIELD_WIDTH;
        if (y >= top + gun.height) EXPECT_GE(x, left + gun.width / 2) << x << "," << y;
        else EXPECT_TRUE(y >= top && x >= left && x < left + gun.width) << x << "," << y;
    }
}

TEST(StarterPatterns, PufferTrainMovesRightAndLeavesGrowingDebris) {
    // The front, 40 columns of it, repeats every 140 generations 70 columns
    // further right; the debris behind it is not compared, but there is more
    // of it each time.
    constexpr int PERIOD = 140, ADVANCE = 70, FRONT = 40;
    constexpr int FIRST = 100, LAST = 160, STRIDE = 20;
    History run(load(PUFFER));
    std::map<int, Field> seen;
    for (int generation = FIRST; generation <= LAST + PERIOD; generation += STRIDE) {
        run.run_to(generation);
        seen[generation] = run.cells;
    }
    for (int generation = FIRST; generation <= LAST; generation += STRIDE) {
        SCOPED_TRACE(generation);
        int front_column = 0;
        for (const int offset : live_offsets(seen[generation]))
            front_column = std::max(front_column, offset % FIELD_WIDTH);
        ASSERT_LT(front_column + ADVANCE, FIELD_WIDTH);
        const Field& later = seen[generation + PERIOD];
        EXPECT_EQ(cells_in(later, front_column - FRONT + 1 + ADVANCE, 0, FRONT, FIELD_HEIGHT),
                  cells_in(seen[generation], front_column - FRONT + 1, 0, FRONT, FIELD_HEIGHT));
        EXPECT_TRUE(
            cells_in(later, front_column + ADVANCE + 1, 0, FIELD_WIDTH - front_column - ADVANCE - 1, FIELD_HEIGHT)
                .empty());
        EXPECT_GT(run.populations[generation + PERIOD], run.populations[generation] + 50);
    }
}

TEST(StarterPatterns, MethuselahFieldIsStarterMethuselahsThatFillTheField) {
    const Pattern field_filler = load(FIELD_FILLER);
    // Its groups of cells (cells two or fewer columns and rows apart belong
    // together) are each an exact copy of one of these.
    std::map<std::vector<std::pair<int, int>>, std::string> known;
    for (const char* file : FIELD_FILLER_PARTS) {
        std::vector<std::pair<int, int>> cells = load(file).cells;
        std::sort(cells.begin(), cells.end());
        known[cells] = file;
    }
    std::vector<std::pair<int, int>> left = field_filler.cells;
    std::set<std::string> used;
    while (!left.empty()) {
        std::vector<std::pair<int, int>> group{left.back()};
        left.pop_back();
        for (std::size_t at = 0; at < group.size(); ++at) {
            const auto [x, y] = group[at];
            const auto near = std::partition(left.begin(), left.end(), [&](const std::pair<int, int>& cell) {
                return std::abs(cell.first - x) > 2 || std::abs(cell.second - y) > 2;
            });
            group.insert(group.end(), near, left.end());
            left.erase(near, left.end());
        }
        int min_x = group.front().first, min_y = group.front().second;
        for (const auto& [x, y] : group) min_x = std::min(min_x, x), min_y = std::min(min_y, y);
        for (auto& [x, y] : group) x -= min_x, y -= min_y;
        std::sort(group.begin(), group.end());
        const auto found = known.find(group);
        if (found == known.end())
            ADD_FAILURE() << "the group of " << group.size() << " cells at " << min_x << "," << min_y
                          << " is none of them";
        else
            used.insert(found->second);
    }
    EXPECT_EQ(used.size(), std::size(FIELD_FILLER_PARTS));

    // Live cells in at least 30 of the field's 40 squares of 40 x 40 cells.
    const auto squares_reached = [](const Field& field) {
        std::set<int> squares;
        for (const int offset : live_offsets(field))
            squares.insert(offset / FIELD_WIDTH / 40 * 8 + offset % FIELD_WIDTH / 40);
        return static_cast<int>(squares.size());
    };
    History run(field_filler);
    EXPECT_LT(squares_reached(run.cells), 30);
    run.run_to(500);
    EXPECT_GE(squares_reached(run.cells), 30);
    EXPECT_GT(run.populations[500], 10 * run.populations[0]);
}

TEST(StarterPatterns, SoupsAreDenseAndStayAlive) {
    for (const char* file : SOUPS) {
        SCOPED_TRACE(file);
        const Pattern soup = load(file);
        const double density = static_cast<double>(soup.cells.size()) / (soup.width * soup.height);
        EXPECT_GT(density, 0.25);
        EXPECT_LT(density, 0.5);
        History run(soup);
        run.run_to(300);
        EXPECT_GT(run.populations[300], 100);
    }
}

}  // namespace
