// The window host for real: ostrl115 under a virtual X server, keys sent
// with xdotool, screenshots of the root window.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/png_reader.h"

namespace {

int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class WindowE2e : public ::testing::Test {
protected:
    std::string directory;
    std::string display;
    pid_t server = -1;

    void SetUp() override {
        char pattern[] = "/tmp/ostrel-window-XXXXXX";
        directory = mkdtemp(pattern);
        // A display number of our own, so parallel runs do not meet.
        const int number = 100 + static_cast<int>(getpid() % 800);
        display = ":" + std::to_string(number);
        server = fork();
        if (server == 0) {
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start (the test command installs xvfb)";
    }

    void TearDown() override {
        // A failed check must not leave the program running.
        shell("cd '" + directory + "' && test -f pid.txt && kill $(cat pid.txt) 2>/dev/null");
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    // Every tool gets a time limit, so a window that never appears fails
    // the test instead of hanging it.
    std::string in_display(const std::string& command) const {
        return "cd '" + directory + "' && DISPLAY=" + display + " timeout 20 " + command;
    }

    // Starts the program in the background; its status lands in status.txt.
    void start_program(const std::string& arguments) {
        const std::string program = directory + "/ostrl115";
        ASSERT_EQ(symlink(WINDOW_EXECUTABLE, program.c_str()), 0);
        const std::string run = "cd '" + directory + "' && (DISPLAY=" + display + " ./ostrl115 " + arguments +
                                " >out.txt 2>err.txt & echo $! >pid.txt; wait $!; echo $? >status.txt) >/dev/null 2>&1 &";
        ASSERT_EQ(shell(run), 0);
        ASSERT_EQ(shell(in_display("xdotool search --sync --name 'Ostrel Life' >window.txt")), 0);
    }

    std::string final_status() const {
        std::string status;
        for (int i = 0; i < 100 && status.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream(directory + "/status.txt") >> status;
        }
        return status;
    }

    bool screenshot(const std::string& name, RgbImage& image) const {
        if (shell(in_display("import -window root -depth 8 PNG24:" + name)) != 0) return false;
        return read_png(directory + "/" + name, image);
    }
};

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
    const auto keys = [&](const std::string& names) {
        // Typed through XTEST into the focused window, as a keyboard types.
        if (shell(in_display("xdotool search --name 'Ostrel Life' windowfocus --sync")) != 0) return -1;
        return shell(in_display("xdotool key --delay 150 " + names));
    };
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

}  // namespace
