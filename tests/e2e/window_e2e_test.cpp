// SPDX-License-Identifier: MIT
// The window host for real: ostrl115 under a virtual X server, keys sent
// with xdotool, screenshots of the root window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "tests/e2e/window_run.h"
#include "tests/support/png_reader.h"

namespace {

class WindowE2e : public WindowTest {
protected:
    bool screenshot(const std::string& name, RgbImage& image) const {
        if (shell(in_display("import -window root -depth 8 PNG24:" + name)) != 0) return false;
        return read_png(directory + "/" + name, image);
    }

    // Polls the title (at most 5 s) until it matches.
    std::string title_when(const std::function<bool(const std::string&)>& wanted) const {
        std::string seen;
        for (int i = 0; i < 50; ++i) {
            seen = title();
            if (wanted(seen)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return seen;
    }
};

uint64_t generation_in(const std::string& title) {
    std::smatch match;
    if (!std::regex_search(title, match, std::regex("generation ([0-9,]+)"))) return 0;
    std::string digits = match[1];
    std::erase(digits, ',');
    return std::stoull(digits);
}

// Non-black pixels, and those of them that no entry of the Life gradient
// gives (its components are all 30 to 62, at least 121 in 8 bits).
void count_colours(const RgbImage& image, int& lit, int& outside_gradient) {
    lit = outside_gradient = 0;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        const uint8_t r = image.rgb[i], g = image.rgb[i + 1], b = image.rgb[i + 2];
        if (r == 0 && g == 0 && b == 0) continue;
        ++lit;
        if (r < 121 || g < 121 || b < 121) ++outside_gradient;
    }
}

// Pixels lit in both pictures, and those of them whose colour differs.
void compare_lit(const RgbImage& a, const RgbImage& b, int& both, int& different) {
    both = different = 0;
    for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3) {
        const bool lit_a = a.rgb[i] != 0 || a.rgb[i + 1] != 0 || a.rgb[i + 2] != 0;
        const bool lit_b = b.rgb[i] != 0 || b.rgb[i + 1] != 0 || b.rgb[i + 2] != 0;
        if (!lit_a || !lit_b) continue;
        ++both;
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++different;
    }
}

TEST_F(WindowE2e, KeysReachTheProgramAndTheWindowShowsTheField) {
    // /R with a delay of 1 fills the middle of the field at once.
    start_program("--scale 2 -- /R 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    ASSERT_EQ(keys("p d"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    RgbImage defaults;
    ASSERT_TRUE(screenshot("default.png", defaults));
    ASSERT_EQ(keys("l"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    RgbImage gradient;
    ASSERT_TRUE(screenshot("life.png", gradient));

    int lit = 0, outside = 0;
    count_colours(gradient, lit, outside);
    // A 150 x 150 soup a quarter alive, drawn twice as large: thousands of pixels.
    EXPECT_GT(lit, 5000);
    EXPECT_EQ(outside, 0) << "the Life gradient after L";
    // Paused, the same cells show in other colours: few entries of the
    // default palette are black, and few equal the gradient's.
    int both = 0, different = 0;
    compare_lit(defaults, gradient, both, different);
    EXPECT_GT(both, lit * 8 / 10);
    EXPECT_GT(different, both * 9 / 10) << "the adapter's default colours after D";

    ASSERT_EQ(keys("Escape"), 0);
    EXPECT_EQ(final_status(), "0");
}

// Closing the window (SDL reports a terminate signal the same way) ends the
// run cleanly at the program's next call of a PC service.
TEST_F(WindowE2e, ClosingEndsTheRunWithStatusZero) {
    start_program("--speed 10");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(shell("cd '" + directory + "' && kill -TERM $(cat pid.txt)"), 0);
    EXPECT_EQ(final_status(), "0");
}

// The title shows the program's own count as it grows, and "paused".
TEST_F(WindowE2e, TitleShowsTheGenerationsAndPaused) {
    start_program("--speed 70");
    const std::regex running("Ostrel Life - generation [0-9,]+ - [0-9,]+ gen/s - 70 passes/s");
    const std::string first = title_when([&](const std::string& seen) { return std::regex_match(seen, running); });
    ASSERT_TRUE(std::regex_match(first, running)) << first;
    const std::string later =
        title_when([&](const std::string& seen) { return generation_in(seen) > generation_in(first) + 20; });
    EXPECT_GT(generation_in(later), generation_in(first) + 20) << first << " then " << later;

    ASSERT_EQ(keys("p"), 0);
    const std::regex paused("Ostrel Life - generation [0-9,]+ - paused - 70 passes/s");
    const std::string stopped = title_when([&](const std::string& seen) { return std::regex_match(seen, paused); });
    ASSERT_TRUE(std::regex_match(stopped, paused)) << stopped;
    // Paused, the count stands still over several updates of the title.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(title(), stopped);

    ASSERT_EQ(keys("p"), 0);
    const std::string again = title_when([&](const std::string& seen) { return std::regex_match(seen, running); });
    EXPECT_TRUE(std::regex_match(again, running)) << again;
    ASSERT_EQ(keys("Escape"), 0);
    EXPECT_EQ(final_status(), "0");
}

// The window's size and how far the pointer moves, in screen pixels, for a
// move of `cells` to the right and `rows` down.
struct MouseCase {
    const char* options;
    int right_pixels;
    int down_pixels;
    int cells;
    int rows;
};

std::ostream& operator<<(std::ostream& out, const MouseCase& c) { return out << c.options; }

class WindowMouseE2e : public WindowE2e, public ::testing::WithParamInterface<MouseCase> {
protected:
    // The only lit pixel of the empty field in the edit mode is its cursor.
    static bool cursor_in(const RgbImage& image, int& x, int& y) {
        int found = 0;
        for (int py = 0; py < image.height; ++py)
            for (int px = 0; px < image.width; ++px) {
                const uint8_t* p = image.pixel(px, py);
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
                ++found;
                x = px;
                y = py;
            }
        return found == 1;
    }

    // Moves the pointer and finds the cursor once it has left where it was.
    void move_and_find(int dx, int dy, int from_x, int from_y, int& x, int& y) {
        ASSERT_EQ(shell(in_display("xdotool mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy))), 0);
        x = from_x;
        y = from_y;
        for (int i = 0; i < 20 && x == from_x && y == from_y; ++i) {
            RgbImage image;
            ASSERT_TRUE(program_screenshot(image));
            ASSERT_TRUE(cursor_in(image, x, y)) << "one cursor on the empty field";
        }
    }
};

// One cell of the picture's width on the screen moves the cursor one cell,
// at every window size.
TEST_P(WindowMouseE2e, TheCursorFollowsThePointer) {
    const MouseCase& c = GetParam();
    // The pointer starts in the middle of the screen, where the window
    // opens; the private directory has no library, so the field is empty.
    start_program(c.options);
    ASSERT_EQ(keys("e"), 0);
    int x = -1, y = -1;
    RgbImage start;
    for (int i = 0; i < 20 && !cursor_in(start, x, y); ++i) ASSERT_TRUE(program_screenshot(start));
    ASSERT_TRUE(cursor_in(start, x, y)) << "the edit mode's cursor";
    int right_x = 0, right_y = 0;
    move_and_find(c.right_pixels, 0, x, y, right_x, right_y);
    EXPECT_EQ(right_x, x + c.cells);
    EXPECT_EQ(right_y, y);
    int down_x = 0, down_y = 0;
    move_and_find(0, c.down_pixels, right_x, right_y, down_x, down_y);
    EXPECT_EQ(down_x, right_x);
    EXPECT_EQ(down_y, right_y + c.rows);
    int back_x = 0, back_y = 0;
    move_and_find(-c.right_pixels, -c.down_pixels, down_x, down_y, back_x, back_y);
    EXPECT_EQ(back_x, x);
    EXPECT_EQ(back_y, y);
    ASSERT_EQ(keys("Return Escape"), 0);
    EXPECT_EQ(final_status(), "0");
}

// On the 1280 x 1024 screen: 640 x 480 (2 pixels a cell, 2.4 a row),
// 960 x 720 (3 and 3.6), full screen 1280 x 960 inside 1280 x 1024 (4 and 4.8).
INSTANTIATE_TEST_SUITE_P(WindowSizes, WindowMouseE2e,
                         ::testing::Values(MouseCase{"--scale 2", 60, 48, 30, 20},
                                           MouseCase{"--scale 3", 90, 90, 30, 25},
                                           MouseCase{"--fullscreen", 120, 96, 30, 20}));

// Started by a relative path, the window's help names its library and its
// pictures' folder alike, as absolute paths.
TEST(WindowCommandLine, HelpNamesTheLibraryAndThePicturesAsAbsolutePaths) {
    const std::filesystem::path executable = std::filesystem::canonical(WINDOW_EXECUTABLE);
    const std::string directory = executable.parent_path().string();
    const std::string name = executable.filename().string();
    const std::string parent = executable.parent_path().parent_path().string();
    const std::string folder = executable.parent_path().filename().string();
    for (const std::string& command : {"cd '" + directory + "' && env -u DISPLAY ./" + name + " --help",
                                       "cd '" + parent + "' && env -u DISPLAY " + folder + "/" + name + " --help"}) {
        SCOPED_TRACE(command);
        char pattern[] = "/tmp/ostrel-window-help-XXXXXX";
        const std::string out_file = std::string(mkdtemp(pattern)) + "/out.txt";
        ASSERT_EQ(shell(command + " >'" + out_file + "'"), 0);
        const std::string out = read_file(out_file);
        EXPECT_NE(out.find("The library (OSTRL.DAT and OSTRL.NDX) is in " + directory + ";"), std::string::npos)
            << out;
        EXPECT_NE(out.find("Screenshots and captures go into " + directory + ".\n"), std::string::npos) << out;
        std::filesystem::remove_all(std::filesystem::path(out_file).parent_path());
    }
}

// No display is needed to ask the window for its options.
TEST(WindowCommandLine, HelpAndUnknownOptions) {
    char pattern[] = "/tmp/ostrel-window-help-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string run = "cd '" + directory + "' && env -u DISPLAY " WINDOW_EXECUTABLE " ";
    for (const char* help : {"--help", "-h", "--scale 4 --help"}) {
        ASSERT_EQ(shell(run + help + " >out.txt 2>err.txt"), 0) << help;
        const std::string out = read_file(directory + "/out.txt");
        for (const char* part : {"--scale N", "--speed N|max", "--renderer", "Alt+Enter", "Ctrl+F12", "Ctrl+F5",
                                 "Ctrl+F6", "an animated GIF capture",
                                 "ostrl115 [/[?][I][F][R]] [(delay)] [(density)] [(rand size)]"})
            EXPECT_NE(out.find(part), std::string::npos) << help << " shows " << part;
        EXPECT_EQ(read_file(directory + "/err.txt"), "");
        // The build tree's program keeps its pictures beside its library.
        const std::string library_directory = std::filesystem::path(WINDOW_EXECUTABLE).parent_path().string();
        EXPECT_NE(out.find("Screenshots and captures go into " + library_directory + "."), std::string::npos)
            << out;
    }
    const std::pair<const char*, const char*> mistakes[] = {
        {"--bogus", "ostrl115: unknown option --bogus (ostrl115 --help lists the options)\n"},
        {"--bogus 3", "ostrl115: unknown option --bogus (ostrl115 --help lists the options)\n"},
        {"--scale 1", "ostrl115: --scale takes 2 to 16 (a smaller window cannot show the text screens), not 1 "
                      "(ostrl115 --help lists the options)\n"},
    };
    for (const auto& [words, message] : mistakes) {
        EXPECT_EQ(shell(run + words + " >out.txt 2>err.txt"), 2) << words;
        EXPECT_EQ(read_file(directory + "/err.txt"), message);
        EXPECT_EQ(read_file(directory + "/out.txt"), "");
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
