// SPDX-License-Identifier: MIT
// The edit mode through the headless host: cells drawn by keys and mouse
// motion, shapes, and what the generations make of them afterwards.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/e2e/headless_run.h"
#include "tests/support/png_reader.h"
#include "tests/support/reference_life.h"

namespace {

using Field = std::vector<uint8_t>;
using Points = std::vector<std::pair<int, int>>;

// The run directory is fresh, so the program starts without a library, on an
// empty field; the generation before the first key leaves it empty. P pauses,
// so nothing runs behind the edits.
const char* const PAUSED_EDIT = "key P\nkey E\n";
// After leaving: a dump of the edited field, then single generations.
const char* const THREE_GENERATIONS =
    "dump screen edited.bin\n"
    "key N\nkey x\ndump screen gen1.bin\n"
    "key N\nkey x\ndump screen gen2.bin\n"
    "key N\nkey x\ndump screen gen3.bin\n"
    "key Esc\n";

Field field_of(const Points& points, uint8_t value) {
    Field field(REFERENCE_CELLS, 0);
    for (auto [x, y] : points) field[y * REFERENCE_WIDTH + x] = value;
    return field;
}

Field bytes_of(const std::string& dump) { return Field(dump.begin(), dump.end()); }

Field live_cells_of(const std::string& dump) {
    Field cells(REFERENCE_CELLS, 0);
    for (size_t i = 0; i < cells.size() && i < dump.size(); ++i) cells[i] = dump[i] != 0 ? 0x80 : 0;
    return cells;
}

// The edited field must be exactly what the generation step goes on from.
void expect_generations_from(const HeadlessRun& run, Field cells) {
    Field picture(REFERENCE_CELLS, 0);
    for (int generation = 1; generation <= 3; ++generation) {
        reference_step(cells, picture, 1);
        const std::string dump = run.file("gen" + std::to_string(generation) + ".bin");
        ASSERT_EQ(dump.size(), 64000u);
        EXPECT_TRUE(live_cells_of(dump) == cells) << "generation " << generation;
    }
}

TEST(EditE2e, ThePenDrawsAlongArrowKeysAndMouseMotion) {
    const HeadlessRun run = run_headless(std::string(PAUSED_EDIT) +
                                             "key d\nkey Right\ndump screen editing.bin\n"
                                             "key Right\nkey Down\nkey Right\n"
                                             "mouse 1 0\nmouse 0 1\nmouse -1 0\n"
                                             "key u\nmouse -5 -5\nkey Return\n" +
                                             THREE_GENERATIONS,
                                         {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    const Points drawn = {{160, 100}, {161, 100}, {162, 100}, {162, 101}, {163, 101}, {164, 101}, {164, 102},
                          {163, 102}};

    // While editing the screen shows the cell bytes, the cursor cell marked.
    Field editing = field_of({{160, 100}}, 128);
    editing[100 * 320 + 161] = 143;
    EXPECT_TRUE(bytes_of(run.file("editing.bin")) == editing);

    const Field edited = field_of(drawn, 128);
    EXPECT_TRUE(bytes_of(run.file("edited.bin")) == edited);
    expect_generations_from(run, edited);
}

TEST(EditE2e, ShapesAreWhatTheGenerationsSee) {
    // A glider of each kind 20 cells apart, and a block placed twice.
    const HeadlessRun run = run_headless(std::string(PAUSED_EDIT) +
                                             "key G\nkeys 6666\nkey g\nkeys 2222\nkey Alt+G\n"
                                             "keys 4444\nkey Ctrl+G\nkeys 88\nkeys Bb\nkey Return\n" +
                                             THREE_GENERATIONS,
                                         {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    const Points cells = {
        {160, 100}, {161, 100}, {162, 100}, {162, 99},  {161, 98},   // G at (160, 100)
        {180, 100}, {181, 100}, {182, 100}, {182, 101}, {181, 102},  // g at (180, 100)
        {180, 120}, {179, 120}, {178, 120}, {178, 119}, {179, 118},  // Alt+G at (180, 120)
        {160, 120}, {159, 120}, {158, 120}, {158, 121}, {159, 122},  // Ctrl+G at (160, 120)
    };
    const Field edited = field_of(cells, 128);
    EXPECT_TRUE(bytes_of(run.file("edited.bin")) == edited);
    expect_generations_from(run, edited);
}

TEST(EditE2e, LeavingBringsTheLifeGradientBackAfterTheDefaultColours) {
    const HeadlessRun run = run_headless(std::string(PAUSED_EDIT) +
                                             "key Space\nkey Right\nkey Return\ndump png life.png\nkey Esc\n",
                                         {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    // The same edit after D, the main loop's default colours, must end on the
    // same picture in the same colours.
    const HeadlessRun standard = run_headless("key P\nkey D\nkey E\nkey Space\nkey Right\nkey Return\n"
                                              "dump png life.png\nkey Esc\n",
                                              {}, {});
    ASSERT_EQ(standard.status, 0) << standard.err;
    RgbImage plain, after_default;
    ASSERT_TRUE(read_png(run.path("life.png"), plain));
    ASSERT_TRUE(read_png(standard.path("life.png"), after_default));
    ASSERT_EQ(after_default.width, 320);
    const auto widened = [](uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
    // Entry 128 of the gradient is (52, 50, 58).
    const uint8_t gradient[3] = {widened(52), widened(50), widened(58)};
    for (int c = 0; c < 3; ++c) EXPECT_EQ(after_default.pixel(160, 100)[c], gradient[c]);
    EXPECT_EQ(after_default.rgb, plain.rgb);
}

}  // namespace

namespace {

TEST(EditE2e, TheStatusScreenFromTheEditHelpStepsTheEditsWithoutTheCursor) {
    // A blinker drawn with space keys, the cursor left beside it; then help,
    // S, one generation on the status screen, back, and RETURN.
    const HeadlessRun run = run_headless(std::string(PAUSED_EDIT) +
                                             "key Space\nkey Right\nkey Space\nkey Right\nkey Space\nkey Down\n"
                                             "key Down\nkey h\nkey s\nkey x\nkey Return\n"
                                             "dump screen after.bin\nkey Esc\n",
                                         {}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    // The blinker stood at (160..162, 100) and turned once; the cursor cell
    // (162, 102) took no part.
    Field expected = field_of({{161, 99}, {161, 100}, {161, 101}}, 0x80);
    EXPECT_TRUE(live_cells_of(run.file("after.bin")) == expected);
}

}  // namespace
