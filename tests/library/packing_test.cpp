// SPDX-License-Identifier: MIT
// The field into a bit plane and a run-length stream, and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/cells.h"
#include "library/image_buffers.h"
#include "library/packing.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// `times` copies of the pair (count, value).
Pairs repeat(int times, int count, int value) { return Pairs(static_cast<size_t>(times), {count, value}); }

// Joins two lists in order. The left one is taken by value, so chains such as Pairs{{0, 0}} +
// EMPTY_TAIL leave the shared constant unchanged.
Pairs operator+(Pairs a, const Pairs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Adds up the counts, which gives the number of plane bytes a stream describes. The result may
// differ from PLANE_BYTES, by one byte too many or by the trailing zeros left out.
int covered(const Pairs& pairs) {
    int total = 0;
    for (const auto& pair : pairs) total += pair.first;
    return total;
}

// The packing functions take no buffers as arguments but work through global pointers, so each
// test lends them vectors of its own. The cells have 32 bytes more than the field, and the plane
// is checked past PLANE_BYTES too, so that a write beyond the end shows up as a changed byte.
class PackingTest : public ::testing::Test {
protected:
    std::vector<uint8_t> cells = std::vector<uint8_t>(64032, 0);
    std::vector<uint8_t> plane = std::vector<uint8_t>(SQUISH_B_BYTES, 0);
    std::vector<uint8_t> stream = std::vector<uint8_t>(IMAGE_BUFFER_BYTES, 0);

    void SetUp() override {
        A_CELLS = cells.data();
        squish_b = plane.data();
        image_buffer = stream.data();
    }
    // The vectors die with the fixture, so the globals must not go on pointing at them.
    void TearDown() override {
        A_CELLS = nullptr;
        squish_b = nullptr;
        image_buffer = nullptr;
    }

    // Reads length bytes as (count, value) pairs. An odd last byte is dropped: length 3 gives one
    // pair, since i = 2 fails 2 + 1 < 3.
    Pairs stream_pairs(uint16_t length) const {
        Pairs pairs;
        for (uint16_t i = 0; i + 1 < length; i += 2) pairs.emplace_back(stream[i], stream[i + 1]);
        return pairs;
    }
    // The list must fit the stream buffer, and each count must fit a byte: 256 would be stored as
    // 0.
    void write_stream(const Pairs& pairs) {
        for (size_t i = 0; i < pairs.size(); ++i) {
            stream[i * 2] = static_cast<uint8_t>(pairs[i].first);
            stream[i * 2 + 1] = static_cast<uint8_t>(pairs[i].second);
        }
    }
    std::vector<uint8_t> plane_bytes() const { return {plane.begin(), plane.begin() + PLANE_BYTES}; }
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct FieldCase {
    std::string name;
    std::function<void(std::vector<uint8_t>&)> fill;  // the 64000 cells
    Pairs expected;
};

// GoogleTest finds this by its name and argument type and prints the case's name instead of the
// object's raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class PackingField : public PackingTest, public ::testing::WithParamInterface<FieldCase> {};

// What an empty stretch at the end of the plane encodes to. Zeros are stored in full runs of 254,
// and 31 of them cover 7874 of the 8000 bytes; the other 126 are left out because the decoder
// clears what the stream does not reach.
const Pairs EMPTY_TAIL = repeat(31, 254, 0);

// A stream starts with a count of zeros, so a plane whose first byte is not zero opens with the
// pair (0, 0). Full: 31 * 254 + 126 = 8000 bytes of 255. LastCell: 7874 + 125 zeros lead up to
// byte 7999, whose top bit is cell 63999.
INSTANTIATE_TEST_SUITE_P(
    Packing, PackingField,
    ::testing::Values(
        FieldCase{"Empty", [](std::vector<uint8_t>&) {}, EMPTY_TAIL},
        FieldCase{"Full",
                  [](std::vector<uint8_t>& c) {
                      // Every kind of non-zero byte counts as live.
                      for (int o = 0; o < FIELD_CELLS; ++o) c[o] = static_cast<uint8_t>(1 + o % 255);
                  },
                  Pairs{{0, 0}} + repeat(31, 254, 255) + Pairs{{126, 255}}},
        FieldCase{"FirstCell", [](std::vector<uint8_t>& c) { c[0] = CELL_ALIVE; },
                  Pairs{{0, 0}, {1, 1}} + EMPTY_TAIL},
        FieldCase{"LastCell", [](std::vector<uint8_t>& c) { c[63999] = CELL_ALIVE; },
                  EMPTY_TAIL + Pairs{{125, 0}, {1, 128}}},
        FieldCase{"CellsSevenAndEight",
                  [](std::vector<uint8_t>& c) {
                      // The lowest bit of a plane byte is its first cell: cell 7 is bit 7 of byte
                      // 0, or 128, and cell 8 is bit 0 of byte 1, or 1.
                      c[7] = CELL_ALIVE;
                      c[8] = CELL_ALIVE;
                  },
                  Pairs{{0, 0}, {1, 128}, {1, 1}} + EMPTY_TAIL}),
    [](const ::testing::TestParamInfo<FieldCase>& param_info) { return param_info.param.name; });

TEST_P(PackingField, EncodesToTheKnownStream) {
    GetParam().fill(cells);
    std::fill(plane.begin(), plane.end(), 0xA5);  // squish_cells must clear the plane itself
    squish_cells();
    const uint16_t length = encode_runs();
    // The length is in bytes, two for each pair.
    EXPECT_EQ(length, GetParam().expected.size() * 2);
    EXPECT_EQ(stream_pairs(length), GetParam().expected);
}

TEST_P(PackingField, ComesBackAsZeroOrAlive) {
    GetParam().fill(cells);
    std::vector<uint8_t> expected(cells.size(), 0);
    for (int o = 0; o < FIELD_CELLS; ++o) expected[o] = cells[o] != 0 ? CELL_ALIVE : CELL_DEAD;
    for (int o = FIELD_CELLS; o < 64032; ++o) expected[o] = cells[o] = 0x3C;  // past the field: not touched
    squish_cells();
    const uint16_t length = encode_runs();
    // Leftovers of an earlier image must not survive the load.
    std::fill(plane.begin(), plane.begin() + PLANE_BYTES, 0xFF);
    // 0x11 is neither dead nor alive as expected here, so a cell that unsquish_cells skipped would
    // show.
    std::fill(cells.begin(), cells.begin() + FIELD_CELLS, 0x11);
    decode_runs(length);
    unsquish_cells();
    EXPECT_EQ(cells, expected);
}

// Looks at the plane itself, so a wrong bit order is told apart from a fault in the run encoding.
TEST_F(PackingTest, CellsSevenAndEightFillTwoPlaneBytes) {
    cells[7] = CELL_ALIVE;
    cells[8] = CELL_ALIVE;
    squish_cells();
    std::vector<uint8_t> expected(PLANE_BYTES, 0);
    expected[0] = 128;
    expected[1] = 1;
    EXPECT_EQ(plane_bytes(), expected);
}

TEST_F(PackingTest, OtherNonZeroCellsComeBackAlive) {
    // A field as an interrupted edit may leave it: 0, 0x80 and other values.
    const uint8_t kinds[] = {0x00, 0x80, 0x81, 0x0F, 0x00, 0x80};
    // A fixed seed gives the same field on every run. The index comes from the high half because
    // the low bits of such a generator repeat after short periods.
    uint32_t seed = 12345;
    std::vector<uint8_t> expected(FIELD_CELLS);
    for (int o = 0; o < FIELD_CELLS; ++o) {
        seed = seed * 1103515245u + 12345u;
        cells[o] = kinds[(seed >> 16) % 6];
        expected[o] = cells[o] != 0 ? CELL_ALIVE : CELL_DEAD;
    }
    squish_cells();
    decode_runs(encode_runs());
    unsquish_cells();
    EXPECT_EQ(std::vector<uint8_t>(cells.begin(), cells.begin() + FIELD_CELLS), expected);
    // Guards the test itself: a field with no live cell would prove little.
    EXPECT_NE(std::count(expected.begin(), expected.end(), CELL_ALIVE), 0);
}

TEST_F(PackingTest, AlternatingPlaneGivesTheLongestStream) {
    // No two neighbours are equal and none is zero, so every byte needs a pair of its own: 8000
    // pairs and the opening (0, 0) make 8001 pairs, or 16002 bytes, which fill the buffer exactly.
    for (int i = 0; i < PLANE_BYTES; ++i) plane[i] = i % 2 == 0 ? 1 : 2;
    const uint16_t length = encode_runs();
    ASSERT_EQ(length, LONGEST_STREAM);
    ASSERT_EQ(length, IMAGE_BUFFER_BYTES);
    Pairs expected{{0, 0}};
    for (int i = 0; i < PLANE_BYTES; ++i) expected.emplace_back(1, i % 2 == 0 ? 1 : 2);
    EXPECT_EQ(stream_pairs(length), expected);

    const std::vector<uint8_t> original = plane_bytes();
    std::fill(plane.begin(), plane.begin() + PLANE_BYTES, 0);
    decode_runs(length);
    EXPECT_EQ(plane_bytes(), original);
}

TEST_F(PackingTest, AZeroSplitMayCoverOneBytePastThePlane) {
    // Byte 7746 leaves 253 zeros behind it, one short of a full run. The run is stored all the
    // same, and 7747 + 254 = 8001.
    plane[7746] = 0x5A;
    const uint16_t length = encode_runs();
    const Pairs pairs = stream_pairs(length);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs.back(), (std::pair<int, int>{254, 0}));
    EXPECT_EQ(covered(pairs), 8001);
    EXPECT_LE(length, LONGEST_STREAM);

    const std::vector<uint8_t> original = plane_bytes();
    std::fill(plane.begin(), plane.end(), 0x77);
    decode_runs(length);
    EXPECT_EQ(plane_bytes(), original);
    EXPECT_EQ(plane[PLANE_BYTES], 0x77);  // the 8001st byte is not kept
}

TEST_F(PackingTest, TrailingZerosPastTheLastSplitAreLeftOut) {
    // One byte later only 252 zeros remain, too few for a run of 254 even with the extra byte, so
    // the stream ends with the 0x5A.
    plane[7747] = 0x5A;
    const uint16_t length = encode_runs();
    const Pairs pairs = stream_pairs(length);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs.back(), (std::pair<int, int>{1, 0x5A}));
    EXPECT_EQ(covered(pairs), 7748);  // 252 zero bytes are not stored

    const std::vector<uint8_t> original = plane_bytes();
    std::fill(plane.begin(), plane.end(), 0x77);
    decode_runs(length);
    EXPECT_EQ(plane_bytes(), original);
}

TEST_F(PackingTest, EmptyStreamGivesAnEmptyPlane) {
    std::fill(plane.begin(), plane.end(), 0x77);
    // With length 0 even the first pair must not be read; 0x33 would show in the plane if it were.
    std::fill(stream.begin(), stream.end(), 0x33);
    decode_runs(0);
    EXPECT_EQ(plane_bytes(), std::vector<uint8_t>(PLANE_BYTES, 0));
    EXPECT_EQ(plane[PLANE_BYTES], 0x77);
}

TEST_F(PackingTest, PairsReachingPastThePlaneAreCut) {
    // 7874 bytes of 7, then a pair that crosses the end, then pairs wholly beyond it.
    const Pairs pairs = Pairs{{0, 0}} + repeat(31, 254, 7) + Pairs{{200, 9}} + repeat(20, 254, 0x44);
    // The runs of 7 end at byte 7874, so only 126 of the 200 nines fit before 8000. Everything
    // from PLANE_BYTES on must keep its 0x77.
    write_stream(pairs);
    std::fill(plane.begin(), plane.end(), 0x77);
    decode_runs(static_cast<uint16_t>(pairs.size() * 2));
    std::vector<uint8_t> expected(SQUISH_B_BYTES, 0x77);
    std::fill(expected.begin(), expected.begin() + 7874, 7);
    std::fill(expected.begin() + 7874, expected.begin() + PLANE_BYTES, 9);
    EXPECT_EQ(plane, expected);
}

TEST_F(PackingTest, AnUnpairedLastByteReadsNothingBeyondTheStream) {
    // Behind the three bytes of the stream lies a guard pattern that would
    // show in the plane if the decoder read past the stream.
    for (size_t i = 0; i < stream.size(); i += 2) {
        // Read as a pair, the unpaired 5 would take this 0xEE as its value and put it into plane
        // bytes 3 to 7.
        stream[i] = 254;
        stream[i + 1] = 0xEE;
    }
    stream[0] = 3;
    stream[1] = 0x11;
    stream[2] = 5;  // the unpaired byte
    std::fill(plane.begin(), plane.end(), 0x77);
    decode_runs(3);
    std::vector<uint8_t> expected(PLANE_BYTES, 0);
    std::fill(expected.begin(), expected.begin() + 3, 0x11);
    EXPECT_EQ(plane_bytes(), expected);
    EXPECT_EQ(plane[PLANE_BYTES], 0x77);
}

}  // namespace
