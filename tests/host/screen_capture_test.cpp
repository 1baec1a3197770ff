// SPDX-License-Identifier: MIT
// Captures as GIF files: the pictures kept at each moment, the delays that
// follow the host's clock, the rectangles and palettes stored, the limits;
// and where pictures go.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>

#include "host/capture/capture_frame.h"
#include "host/capture/pass_clock.h"
#include "host/capture/picture_place.h"
#include "host/capture/screen_capture.h"
#include "host/machine/machine.h"
#include "host/render/screen_render.h"
#include "tests/support/gif_reader.h"

namespace {

// Gives each test a reset machine in the 320 x 200 graphics mode and a directory of its own. The
// tests draw straight into the machine's memory, and a capture reads the screen from there
// whenever it is started or offered a moment.
class ScreenCaptureTest : public ::testing::Test {
protected:
    ConsoleFont font;
    std::string directory;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(load_default_console_font(font, error)) << error;
        machine_reset(nullptr, DEFAULT_DOS_MEMORY, true);
        set_video_mode(MODE_VGA_256);
        // mkdtemp() writes the unique letters over the Xs, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/ostrel-capture-XXXXXX";
        directory = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string path(const std::string& name) const { return directory + "/" + name; }

    // A failed read is reported but does not stop the test, and the animation may then have no
    // frames. Callers therefore assert the number of frames before they index them.
    GifAnimation read_back(const std::string& name) {
        GifAnimation animation;
        std::string error;
        EXPECT_TRUE(read_gif(path(name), animation, error)) << error;
        return animation;
    }
};

// The screen's picture through the DAC, as a dump draws it.
RgbImage screen_now() {
    // Draws the machine as it is at this call, so a test must take its expected picture before it
    // changes the next pixel.
    RgbFrame frame;
    render_graphics(frame);
    return RgbImage{frame.width, frame.height, frame.rgb};
}

// One byte a pixel, row by row: (20, 30) is byte 30 * 320 + 20 = 9620. The colour is an index into
// the DAC, and the coordinates are not checked.
void set_pixel(int x, int y, uint8_t colour) { machine.vga[static_cast<size_t>(y * SCREEN_WIDTH + x)] = colour; }

// Moments are absolute host milliseconds and the capture starts at 1000, so this also shows that
// delays count from the start and not from zero.
TEST_F(ScreenCaptureTest, EachPictureIsAFrameLastingUntilTheNext) {
    ScreenCapture capture(font);
    std::string error;
    set_pixel(10, 10, 15);
    const RgbImage first = screen_now();
    ASSERT_TRUE(capture.start(path("a.gif"), 1000, error)) << error;
    set_pixel(20, 30, 40);
    const RgbImage second = screen_now();
    ASSERT_TRUE(capture.offer(1250));
    ASSERT_TRUE(capture.offer(1400));  // unchanged: no frame
    set_pixel(300, 190, 7);
    const RgbImage third = screen_now();
    ASSERT_TRUE(capture.offer(1500));
    ASSERT_TRUE(capture.finish(2000));

    const GifAnimation gif = read_back("a.gif");
    EXPECT_EQ(gif.width, 320);
    EXPECT_EQ(gif.height, 200);
    EXPECT_TRUE(gif.loops);
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[0].picture.rgb, first.rgb);
    EXPECT_EQ(gif.frames[1].picture.rgb, second.rgb);
    EXPECT_EQ(gif.frames[2].picture.rgb, third.rgb);
    // Each shows from the first 20 ms tick after it came (1260, 1500 ms).
    EXPECT_EQ(gif.frames[0].delay_cs, 26);
    // From 1260 to 1500 ms. The picture offered at 1500 is already on a tick, 500 ms after the
    // start, and is not pushed to the next one.
    EXPECT_EQ(gif.frames[1].delay_cs, 24);
    // The last picture has no successor; finish() at 2000 gives it its 500 ms. The three delays
    // add up to the full second captured.
    EXPECT_EQ(gif.frames[2].delay_cs, 50);
}

// A frame's rectangle is measured against the picture just before it, not against the first one;
// the third frame would otherwise hold (140, 60) instead of (100, 50).
TEST_F(ScreenCaptureTest, FramesStoreOnlyTheChangedRectangle) {
    ScreenCapture capture(font);
    std::string error;
    ASSERT_TRUE(capture.start(path("r.gif"), 0, error)) << error;
    set_pixel(100, 50, 3);
    set_pixel(140, 60, 3);
    ASSERT_TRUE(capture.offer(100));
    set_pixel(100, 50, 0);  // back as it was: the picture is the first one again but for (140, 60)
    ASSERT_TRUE(capture.offer(200));
    ASSERT_TRUE(capture.finish(300));
    const GifAnimation gif = read_back("r.gif");
    ASSERT_EQ(gif.frames.size(), 3u);
    const GifFrame& whole = gif.frames[0];
    EXPECT_EQ(whole.width * whole.height, 320 * 200);
    const GifFrame& both = gif.frames[1];
    EXPECT_EQ(both.left, 100);
    EXPECT_EQ(both.top, 50);
    // Both corner pixels count: 140 - 100 + 1 = 41 wide and 60 - 50 + 1 = 11 high.
    EXPECT_EQ(both.width, 41);
    EXPECT_EQ(both.height, 11);
    const GifFrame& one = gif.frames[2];
    EXPECT_EQ(one.left, 100);
    EXPECT_EQ(one.top, 50);
    EXPECT_EQ(one.width, 1);
    EXPECT_EQ(one.height, 1);
    EXPECT_FALSE(both.local_palette);
}

// Browsers show delays under 2 hundredths as 10: pictures closer than that
// to the frame's start stand in for each other, and the time still adds up.
TEST_F(ScreenCaptureTest, PicturesComeAtMostFiftyASecondAndKeepThePace) {
    ScreenCapture capture(font);
    std::string error;
    ASSERT_TRUE(capture.start(path("p.gif"), 0, error)) << error;
    // A pass every 1000/70 ms, each a new picture, for 2 seconds.
    int passes = 140;
    for (int pass = 1; pass <= passes; ++pass) {
        set_pixel(pass, 100, 5);
        // Multiplied before it is divided, so the error never adds up: pass 1 comes at 14 ms and
        // pass 140 at exactly 2000.
        ASSERT_TRUE(capture.offer(static_cast<uint64_t>(pass) * 1000 / 70));
    }
    // One tick after the last picture, so that it too lasts 2 hundredths: 101 frames of 2 make
    // 202. Of the 141 pictures, counting the one at the start, 40 are passed over.
    ASSERT_TRUE(capture.finish(2020));
    const GifAnimation gif = read_back("p.gif");
    // A tick every 20 ms from 0 to 2000, each showing a newer picture.
    EXPECT_EQ(gif.frames.size(), 101u);
    for (const GifFrame& frame : gif.frames) EXPECT_EQ(frame.delay_cs, 2);
    EXPECT_EQ(gif.total_cs(), 202);
    // The last picture is the last pass's.
    EXPECT_EQ(gif.frames.back().picture.rgb, screen_now().rgb);
}

TEST_F(ScreenCaptureTest, AnotherPaletteTravelsWithItsFrame) {
    ScreenCapture capture(font);
    std::string error;
    set_pixel(5, 5, 9);
    const auto original = machine.dac[9];
    ASSERT_TRUE(capture.start(path("c.gif"), 0, error)) << error;
    // The pixel keeps its value 9 and only the DAC changes, so a capture that compared video
    // memory alone would miss this picture.
    set_dac_entry(9, 63, 0, 0);
    const RgbImage red = screen_now();
    ASSERT_TRUE(capture.offer(100));
    // Back in the first palette: no table of its own again (and none lost
    // to the sanitizers' leak check on the way).
    machine.dac[9] = original;
    ASSERT_TRUE(capture.offer(200));
    ASSERT_TRUE(capture.finish(300));
    const GifAnimation gif = read_back("c.gif");
    ASSERT_EQ(gif.frames.size(), 3u);
    // The first picture's palette is the file's global table, which frames one and three share;
    // only the red frame needs a local one.
    EXPECT_FALSE(gif.frames[0].local_palette);
    EXPECT_TRUE(gif.frames[1].local_palette);
    EXPECT_FALSE(gif.frames[2].local_palette);
    // Only the pixel whose colour changed is stored, in the new colours.
    EXPECT_EQ(gif.frames[1].width * gif.frames[1].height, 1);
    EXPECT_EQ(gif.frames[1].picture.rgb, red.rgb);
}

TEST_F(ScreenCaptureTest, TextScreensAreHalvedToTheGraphicsSize) {
    set_video_mode(MODE_START_TEXT);
    const char* line = "Ostrel Life";
    for (int i = 0; line[i] != 0; ++i) {
        // Each text cell is two bytes, the character and then its attribute.
        machine.text[static_cast<size_t>(i) * 2] = static_cast<uint8_t>(line[i]);
        machine.text[static_cast<size_t>(i) * 2 + 1] = 0x1E;  // yellow on blue
    }
    ScreenCapture capture(font);
    std::string error;
    ASSERT_TRUE(capture.start(path("t.gif"), 0, error)) << error;
    ASSERT_TRUE(capture.finish(100));
    const GifAnimation gif = read_back("t.gif");
    ASSERT_EQ(gif.frames.size(), 1u);
    RgbFrame text;
    // The expected picture uses the default blink phase, so the test also holds the capture to
    // that phase.
    render_text(font, BlinkPhase{}, text);
    EXPECT_EQ(gif.frames[0].picture.rgb, halved(RgbImage{text.width, text.height, text.rgb}).rgb);
}

TEST_F(ScreenCaptureTest, ACaptureEndsAtItsLengthLimitWithAMessage) {
    // The limits are bytes, then milliseconds. The size is set out of reach so that only the
    // length of one second can end this capture.
    ScreenCapture capture(font, CaptureLimits{1ull << 30, 1000});
    std::string error;
    ASSERT_TRUE(capture.start(path("l.gif"), 0, error)) << error;
    bool going = true;
    int pass = 0;
    // The bound on passes keeps the test from running forever if the limit does not work.
    while (going && pass < 1000) {
        ++pass;
        set_pixel(pass % 320, pass / 320, 2);
        going = capture.offer(static_cast<uint64_t>(pass) * 100);
    }
    EXPECT_FALSE(going);
    // Pass 10 comes at 1000 ms, the limit itself; one more is allowed, for a capture that stops
    // only beyond it.
    EXPECT_LE(pass, 11);
    EXPECT_FALSE(capture.capturing());
    // Reaching a limit is a normal end: the file is finished and message() gives the reason, while
    // failed() stays false.
    EXPECT_FALSE(capture.failed());
    EXPECT_NE(capture.message().find("limit of 1.0 s"), std::string::npos) << capture.message();
    EXPECT_FALSE(capture.offer(static_cast<uint64_t>(pass + 1) * 100));
    const GifAnimation gif = read_back("l.gif");  // complete, trailer and all
    EXPECT_GE(gif.total_cs(), 100);
}

TEST_F(ScreenCaptureTest, ACaptureEndsAtItsSizeLimitWithAMessage) {
    // Here the length is out of reach and 200 KB is the limit that counts.
    ScreenCapture capture(font, CaptureLimits{200 * 1024, 1ull << 40});
    std::string error;
    ASSERT_TRUE(capture.start(path("s.gif"), 0, error)) << error;
    bool going = true;
    int frame = 0;
    while (going && frame < 10000) {
        ++frame;
        // Noise compresses badly: a few frames reach the limit.
        for (size_t i = 0; i < machine.vga.size(); ++i) machine.vga[i] = static_cast<uint8_t>(pc_rand());
        going = capture.offer(static_cast<uint64_t>(frame) * 100);
    }
    EXPECT_FALSE(going);
    // The message gives whole megabytes, so a limit of 200 KB reads as 0.
    EXPECT_NE(capture.message().find("limit of 0 MB"), std::string::npos) << capture.message();
    // It ends with the frame that passed the limit: noise takes about 70 KB.
    EXPECT_LT(std::filesystem::file_size(path("s.gif")), 200u * 1024 + 80000);
    // Called for the check inside it: a file cut off by the limit must still be a readable GIF.
    read_back("s.gif");
}

TEST_F(ScreenCaptureTest, AFileThatCannotBeWrittenIsNamed) {
    ScreenCapture capture(font);
    std::string error;
    // The directory does not exist, and start() must report that instead of making it.
    EXPECT_FALSE(capture.start(path("missing/x.gif"), 0, error));
    EXPECT_NE(error.find(path("missing/x.gif")), std::string::npos) << error;
    EXPECT_FALSE(capture.capturing());
}

// One run of a PassClock: the speed in passes a second, the passes counted, a stamp taken after
// them, and the time the clock must then show.
struct ClockCase {
    const char* name;
    uint32_t speed;         // 0: no limit
    int passes;
    uint64_t stamp;         // 0: none, after the passes
    uint64_t expected_ms;
};

// The case by its name, for the test's list and messages.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class PassClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(PassClockTest, CountsThePassesAtThePaceAndTakesStamps) {
    const ClockCase& c = GetParam();
    PassClock clock;
    // At the default speed set_speed() is not called, so those cases also prove the speed a new
    // clock begins with.
    if (c.speed != PassClock::DEFAULT_SPEED) clock.set_speed(c.speed);
    for (int i = 0; i < c.passes; ++i) clock.pass();
    if (c.stamp != 0) clock.stamp(c.stamp);
    EXPECT_EQ(clock.now_ms(), c.expected_ms) << c.name;
}

// 7001 passes at 70 a second are 100014.28 ms, shown as 100014; adding a truncated 14 ms for each
// would give 98014. In the fifth case the passes have reached 2000 ms, so the stamp of 1500
// changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassClockTest,
    ::testing::Values(ClockCase{"seventy a second by default", 70, 70, 0, 1000},
                      ClockCase{"no rounding adds up", 70, 7001, 0, 100014},
                      ClockCase{"a recording's speed", 35, 70, 0, 2000},
                      ClockCase{"a later stamp moves it on", 70, 70, 1500, 1500},
                      ClockCase{"an earlier stamp never moves it back", 70, 140, 1500, 2000},
                      ClockCase{"at no limit only stamps count", 0, 100000, 750, 750}),
    [](const ::testing::TestParamInfo<ClockCase>& clock_case) {
        // Test names may hold only letters, digits and underscores, so "a recording's speed"
        // becomes "a_recording_s_speed". Names must still differ after that.
        std::string name = clock_case.param.name;
        for (char& character : name)
            if (!std::isalnum(static_cast<unsigned char>(character))) character = '_';
        return name;
    });

TEST(PassClock, AChangeOfSpeedKeepsTheTimeSoFar) {
    PassClock clock;
    for (int i = 0; i < 70; ++i) clock.pass();
    // The 70 passes before this stay worth 1000 ms, and the ten after it add 100 ms each. Applying
    // the new speed to all 80 would give 8000.
    clock.set_speed(10);
    for (int i = 0; i < 10; ++i) clock.pass();
    EXPECT_EQ(clock.now_ms(), 2000u);
}

// The environment of one test, put back afterwards.
class Environment {
public:
    void set(const char* name, const std::string& value) {
        keep(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        keep(name);
        unsetenv(name);
    }
    // Runs even when an assertion leaves the test early, so later tests in the process see the old
    // environment.
    ~Environment() {
        for (const auto& [name, value] : saved_)
            if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
            else unsetenv(name.c_str());
    }

private:
    void keep(const char* name) {
        // Only the first call for a name saves it. A test that changes a variable twice would
        // otherwise restore its own first change.
        if (saved_.count(name) != 0) return;
        const char* value = std::getenv(name);
        // The value is copied at once, because a later setenv() may invalidate the pointer from
        // getenv(). The flag tells a variable that was unset from one that was empty.
        saved_[name] = {value != nullptr, value != nullptr ? value : ""};
    }
    std::map<std::string, std::pair<bool, std::string>> saved_;
};

TEST(PicturePlace, TheXdgPicturesDirectoryOfUserDirs) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so nothing below it runs on Windows.
    GTEST_SKIP() << "Windows has no XDG directories: its Pictures folder is a known folder of the shell";
#endif
    char pattern[] = "/tmp/ostrel-pictures-XXXXXX";
    const std::string home = mkdtemp(pattern);
    Environment environment;
    environment.set("HOME", home);
    environment.unset("XDG_CONFIG_HOME");
    environment.unset("XDG_PICTURES_DIR");
    // With neither a variable nor a user-dirs file, the answer falls back to Pictures under HOME.
    EXPECT_EQ(user_pictures_directory(), home + "/Pictures");
    environment.set("XDG_PICTURES_DIR", "/srv/pictures");
    EXPECT_EQ(user_pictures_directory(), "/srv/pictures");
    std::filesystem::create_directories(home + "/.config");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is read. Its entry must win over the variable set above, with $HOME expanded.
    std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                        "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(user_pictures_directory(), home + "/Bilder");
    // This directory holds no user-dirs.dirs, and the file under HOME no longer counts, so the
    // variable decides again.
    environment.set("XDG_CONFIG_HOME", home + "/elsewhere");
    EXPECT_EQ(user_pictures_directory(), "/srv/pictures");
    std::filesystem::remove_all(home);
}

TEST(PicturePlace, TheBuildTreesProgramKeepsThemInItsLibrarysDirectory) {
#ifdef _WIN32
    // Every Windows build is unpacked into a folder of its own: its pictures
    // go where Windows users look for them.
    EXPECT_EQ(picture_directory("/some/where"), user_pictures_directory() + "\\ostrel-life");
    EXPECT_TRUE(std::filesystem::path(user_pictures_directory()).is_absolute()) << user_pictures_directory();
#else
    // The directory passed in comes back unchanged, whether or not it exists.
    EXPECT_EQ(picture_directory("/some/where"), "/some/where");
#endif
}

TEST(PicturePlace, NamesAreNumberedAndTheDirectoryIsMade) {
    char pattern[] = "/tmp/ostrel-pictures-XXXXXX";
    const std::string root = mkdtemp(pattern);
    // Neither level exists yet. The first next_picture_path() must make both, or the file written
    // below could not be opened.
    const std::string directory = root + "/Pictures/ostrel-life";
    std::string path, error;
    // The directory as the system names it in full (on Windows with its drive).
    const auto in_directory = [&](const char* name) {
        return (std::filesystem::absolute(directory).lexically_normal() / name).string();
    };
    ASSERT_TRUE(next_picture_path(directory, "gif", path, error)) << error;
    EXPECT_EQ(path, in_directory("ostrl115-0001.gif"));
    // A number is taken only once its file exists. With 0001 and 0002 on disk the next free one is
    // 0003.
    std::ofstream(path) << "x";
    std::ofstream(directory + "/ostrl115-0002.gif") << "x";
    ASSERT_TRUE(next_picture_path(directory, "gif", path, error)) << error;
    EXPECT_EQ(path, in_directory("ostrl115-0003.gif"));
    // Each extension is numbered on its own, so the GIFs do not use up numbers for PNGs.
    ASSERT_TRUE(next_picture_path(directory, "png", path, error)) << error;
    EXPECT_EQ(path, in_directory("ostrl115-0001.png"));
    std::filesystem::remove_all(root);
}

}  // namespace
