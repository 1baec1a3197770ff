// SPDX-License-Identifier: MIT
// ostrl115-headless --gif for real: the frames are the program's own
// pictures, timed by its passes, read back by giflib and by ImageMagick.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/headless_run.h"
#include "tests/support/gif_reader.h"
#include "tests/support/library_bytes.h"
#include "tests/support/png_reader.h"

namespace {

// The acorn in the middle of the field, the library's only image.
const std::vector<HandImage> ACORN_LIBRARY = {
    {"Acorn", stream_of_field(field_with({{158, 98}, {160, 99}, {157, 100}, {158, 100}, {161, 100}, {162, 100},
                                          {163, 100}}))},
};

HeadlessRun capture_run(const std::string& script, std::vector<std::string> options) {
    HeadlessRun run = new_run_directory();
    write_library(run.directory, ACORN_LIBRARY);
    std::FILE* file = std::fopen(run.path("script.txt").c_str(), "w");
    std::fputs(script.c_str(), file);
    std::fclose(file);
    std::vector<std::string> arguments = {"--script", "script.txt", "--gif", "run.gif"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    HeadlessRun result = run_in_directory(run.directory, {}, "./ostrl115-headless", arguments);
    result.directory = run.directory;
    return result;
}

GifAnimation read_back(const HeadlessRun& run) {
    GifAnimation gif;
    std::string error;
    EXPECT_TRUE(read_gif(run.path("run.gif"), gif, error)) << error;
    return gif;
}

int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The field at its start, one generation (the pass before the first key),
// then paused and stepped one generation at a time, with a dump of each
// picture: the capture holds exactly those pictures, in order, then the
// screen the program leaves, as the PNG dump at the end shows it.
TEST(CaptureE2e, EveryPictureOfAShortRunIsAFrameAsTheDumpsShowIt) {
    std::string script = "dump png step0.png\nkey P\npolls 5\ndump png step1.png\n";
    constexpr int STEPS = 5;
    for (int step = 2; step <= STEPS; ++step)
        script += "key N\npolls 5\ndump png step" + std::to_string(step) + ".png\n";
    script += "key Esc\n";
    const HeadlessRun run = capture_run(script, {"--dump-png", "end.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("run.gif: " + std::to_string(STEPS + 2) + " frames"), std::string::npos) << run.err;

    // ImageMagick's reading of the frames, each as a whole picture.
    ASSERT_EQ(shell("cd '" + run.directory + "' && convert run.gif -coalesce +adjoin PNG24:frame-%d.png"), 0);
    for (int step = 0; step <= STEPS; ++step) {
        RgbImage frame, dump;
        ASSERT_TRUE(read_png(run.path("frame-" + std::to_string(step) + ".png"), frame)) << step;
        ASSERT_TRUE(read_png(run.path("step" + std::to_string(step) + ".png"), dump)) << step;
        EXPECT_EQ(frame.width, 320);
        EXPECT_EQ(frame.rgb, dump.rgb) << "frame " << step;
    }
    RgbImage last, end;
    ASSERT_TRUE(read_png(run.path("frame-" + std::to_string(STEPS + 1) + ".png"), last));
    ASSERT_TRUE(read_png(run.path("end.png"), end));
    ASSERT_EQ(end.width, 640) << "the program leaves a text screen";
    EXPECT_EQ(last.rgb, halved(end).rgb) << "the last frame is the end's dump, halved";
    EXPECT_FALSE(read_png(run.path("frame-" + std::to_string(STEPS + 2) + ".png"), last));
}

// A running field's last picture is the dump at the end too.
TEST(CaptureE2e, TheLastFrameOfARunningFieldIsTheDumpAtTheEnd) {
    const HeadlessRun run = capture_run("polls 300\ndump png end.png\nkey P\nwait 3\nkey Esc\n", {});
    ASSERT_EQ(run.status, 0) << run.err;
    const GifAnimation gif = read_back(run);
    ASSERT_GE(gif.frames.size(), 3u);
    RgbImage end;
    ASSERT_TRUE(read_png(run.path("end.png"), end));
    // The paused field, then the text screen at the exit.
    EXPECT_EQ(gif.frames[gif.frames.size() - 2].picture.rgb, end.rgb);
    // Generations change only their cells' rectangle.
    const GifFrame& middle = gif.frames[gif.frames.size() / 2];
    EXPECT_LT(middle.width * middle.height, 320 * 200 / 4);
    EXPECT_FALSE(middle.local_palette);
}

struct PaceCase {
    const char* name;
    const char* script;
    int expected_cs;  // the run's length: passes at the pace, and stamps
};

// The case by its name, for the test's list and messages.
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class CapturePaceE2e : public ::testing::TestWithParam<PaceCase> {};

TEST_P(CapturePaceE2e, DelaysFollowThePassesAtMostFiftyFramesASecond) {
    const HeadlessRun run = capture_run(GetParam().script, {});
    ASSERT_EQ(run.status, 0) << run.err;
    const GifAnimation gif = read_back(run);
    EXPECT_TRUE(gif.loops);
    // The text screen at the exit adds its shortest frame.
    EXPECT_NEAR(gif.total_cs(), GetParam().expected_cs, 4) << GetParam().name;
    EXPECT_LE(static_cast<int>(gif.frames.size()), gif.total_cs() / 2 + 1);
    for (const GifFrame& frame : gif.frames) EXPECT_GE(frame.delay_cs, 2);

    // identify reads every frame, 320 x 200, with the same delays.
    const std::string listing = "cd '" + run.directory + "' && identify -format '%w %h %T\\n' run.gif > frames.txt";
    ASSERT_EQ(shell(listing), 0);
    const std::string frames = run.file("frames.txt");
    int lines = 0, total = 0;
    for (size_t at = 0; at < frames.size();) {
        const size_t end = frames.find('\n', at);
        int width = 0, height = 0, delay = 0;
        ASSERT_EQ(std::sscanf(frames.c_str() + at, "%d %d %d", &width, &height, &delay), 3);
        if (lines == 0) {
            EXPECT_EQ(width, 320);
            EXPECT_EQ(height, 200);
        }
        total += delay;
        ++lines;
        at = end + 1;
    }
    EXPECT_EQ(lines, static_cast<int>(gif.frames.size()));
    EXPECT_EQ(total, gif.total_cs());
}

INSTANTIATE_TEST_SUITE_P(
    Paces, CapturePaceE2e,
    ::testing::Values(PaceCase{"seventy_a_second", "polls 700\nkey Esc\n", 1002},
                      PaceCase{"a_recordings_speed", "speed 35\npolls 700\nkey Esc\n", 2002},
                      PaceCase{"a_change_of_speed", "polls 350\nspeed 140\npolls 700\nkey Esc\n", 1002},
                      PaceCase{"no_limit_with_stamps", "speed max\npolls 700\nat 3000\nkey Esc\n", 302}),
    [](const ::testing::TestParamInfo<PaceCase>& pace) { return std::string(pace.param.name); });

// A text screen waits for a key; a stamp says when it came, so the screen
// lasts until then (the stamp counts when the key is taken, not when the
// script reaches it), halved to the size of the field.
TEST(CaptureE2e, ATextScreenLastsUntilTheStampOfTheKeyThatLeavesIt) {
    const HeadlessRun run =
        capture_run("polls 50\nkey H\nat 3000\ndump png help.png\nkey Esc\npolls 20\nkey Esc\n", {});
    ASSERT_EQ(run.status, 0) << run.err;
    const GifAnimation gif = read_back(run);
    RgbImage help;
    ASSERT_TRUE(read_png(run.path("help.png"), help));
    ASSERT_EQ(help.width, 640);
    const RgbImage half = halved(help);
    int shown = -1;
    for (size_t i = 0; i < gif.frames.size(); ++i)
        if (gif.frames[i].picture.rgb == half.rgb) shown = static_cast<int>(i);
    ASSERT_GE(shown, 0) << "the help screen is a frame";
    EXPECT_TRUE(gif.frames[static_cast<size_t>(shown)].local_palette);
    // From the 51st pass (at 20 ms ticks) to the stamp at 3 s.
    EXPECT_NEAR(gif.frames[static_cast<size_t>(shown)].delay_cs, 300 - 51 * 100 / 70, 4);
    EXPECT_NEAR(gif.total_cs(), 300 + 20 * 100 / 70, 4);
}

TEST(CaptureE2e, ACaptureEndsAtItsLimitWithAMessageAndTheRunGoesOn) {
    const HeadlessRun run = capture_run("polls 700\ndump png end.png\nkey Esc\n", {"--gif-seconds", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("the capture ended at its limit of 2.0 s"), std::string::npos) << run.err;
    const GifAnimation gif = read_back(run);
    EXPECT_NEAR(gif.total_cs(), 200, 2);
    EXPECT_TRUE(std::ifstream(run.path("end.png")).good());
}

TEST(CaptureE2e, AFileThatCannotBeWrittenEndsTheRunBeforeItStarts) {
    const HeadlessRun run = capture_run("key Esc\n", {"--gif", "no/such/dir/x.gif"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no/such/dir/x.gif"), std::string::npos) << run.err;
}

}  // namespace
