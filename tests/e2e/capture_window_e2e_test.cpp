// SPDX-License-Identifier: MIT
// The window's capture for real, under a virtual X server: Ctrl+F6 starts
// and ends it, the title says so and then names the file, and the headless
// host renders the session's recording to the frames the window captured.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/headless_run.h"
#include "tests/e2e/window_run.h"
#include "tests/support/gif_reader.h"
#include "tests/support/library_bytes.h"

namespace {

const std::vector<HandImage> ACORN_LIBRARY = {
    {"Acorn", stream_of_field(field_with({{158, 98}, {160, 99}, {157, 100}, {158, 100}, {161, 100}, {162, 100},
                                          {163, 100}}))},
};

class CaptureWindowE2e : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        write_library(directory, ACORN_LIBRARY);
    }

    // Waits (up to 5 s) until the title shows `text`.
    bool title_shows(const std::string& text) const {
        for (int i = 0; i < 50; ++i) {
            if (title().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    bool said(const std::string& text) const {
        for (int i = 0; i < 100; ++i) {
            if (read_file(directory + "/err.txt").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

// The frame of `gif` that shows `picture`, or -1.
int frame_showing(const GifAnimation& gif, const RgbImage& picture) {
    for (size_t i = 0; i < gif.frames.size(); ++i)
        if (gif.frames[i].picture.rgb == picture.rgb) return static_cast<int>(i);
    return -1;
}

TEST_F(CaptureWindowE2e, CtrlF6CapturesWhatTheWindowShowsAndARecordingRendersTheSame) {
    start_program("--record rec.txt --scale 2");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(keys("p"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(keys("ctrl+F6"), 0);
    EXPECT_TRUE(title_shows(" - capturing (Ctrl+F6 ends it)")) << title();
    // Three generations, each shown for a while.
    for (int step = 0; step < 3; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_EQ(keys("n"), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(keys("ctrl+F6"), 0);
    const std::string gif_path = directory + "/ostrl115-0001.gif";
    ASSERT_TRUE(said("ostrl115: " + gif_path + ": ")) << read_file(directory + "/err.txt");
    EXPECT_TRUE(title_shows(" - saved " + gif_path)) << title();
    EXPECT_EQ(title().find("capturing"), std::string::npos) << title();
    ASSERT_EQ(keys("Escape"), 0);
    EXPECT_EQ(final_status(), "0");

    GifAnimation window;
    std::string error;
    ASSERT_TRUE(read_gif(gif_path, window, error)) << error;
    EXPECT_EQ(window.width, 320);
    // The paused field, then each of the three generations.
    ASSERT_EQ(window.frames.size(), 4u);
    EXPECT_EQ(shell("identify '" + gif_path + "' >/dev/null"), 0);

    // The headless host's rendering of the recording, from the same library.
    HeadlessRun run = new_run_directory();
    write_library(run.directory, ACORN_LIBRARY);
    std::filesystem::copy_file(directory + "/rec.txt", run.path("rec.txt"));
    const HeadlessRun rendered =
        run_in_directory(run.directory, {}, "./ostrl115-headless", {"--script", "rec.txt", "--gif", "rec.gif"});
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    GifAnimation headless;
    ASSERT_TRUE(read_gif(run.path("rec.gif"), headless, error)) << error;
    const int first = frame_showing(headless, window.frames[0].picture);
    ASSERT_GE(first, 0) << "the rendering shows the picture the capture started on";
    ASSERT_LE(first + window.frames.size(), headless.frames.size());
    for (size_t i = 0; i < window.frames.size(); ++i)
        EXPECT_EQ(headless.frames[first + i].picture.rgb, window.frames[i].picture.rgb) << "frame " << i;
    // Each generation shows for as long on the recording's clock as it did
    // in the window (the first and last frames are cut by the key).
    for (size_t i = 1; i + 1 < window.frames.size(); ++i)
        EXPECT_NEAR(headless.frames[first + i].delay_cs, window.frames[i].delay_cs, 10) << "frame " << i;
}

// The installed program, in a home of the test's own: Ctrl+F5 and Ctrl+F6
// write into the pictures directory, and the title names each file.
TEST_F(CaptureWindowE2e, TheInstalledWindowSavesIntoThePicturesDirectory) {
    const std::string home = directory + "/home";
    std::filesystem::create_directories(home);
    const std::string run = "cd '" + directory + "' && (DISPLAY=" + display + " HOME='" + home +
                            "' XDG_CONFIG_HOME= XDG_DATA_HOME= " + INSTALLED_WINDOW_EXECUTABLE +
                            " --scale 2 >out.txt 2>err.txt & echo $! >pid.txt; wait $!; echo $? >status.txt)"
                            " >/dev/null 2>&1 &";
    ASSERT_EQ(shell(run), 0);
    ASSERT_EQ(shell(in_display("xdotool search --sync --name 'Ostrel Life' >window.txt")), 0);
    const std::string pictures = home + "/Pictures/ostrel-life";
    ASSERT_EQ(keys("ctrl+F5"), 0);
    ASSERT_TRUE(said("ostrl115: screenshot " + pictures + "/ostrl115-0001.png")) << read_file(directory + "/err.txt");
    EXPECT_TRUE(title_shows(" - saved " + pictures + "/ostrl115-0001.png")) << title();
    ASSERT_EQ(keys("ctrl+F6"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(keys("ctrl+F6"), 0);
    ASSERT_TRUE(said("ostrl115: " + pictures + "/ostrl115-0001.gif: ")) << read_file(directory + "/err.txt");
    EXPECT_TRUE(title_shows(" - saved " + pictures + "/ostrl115-0001.gif")) << title();
    ASSERT_EQ(keys("Escape"), 0);
    EXPECT_EQ(final_status(), "0");
    GifAnimation gif;
    std::string error;
    EXPECT_TRUE(read_gif(pictures + "/ostrl115-0001.gif", gif, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(directory + "/ostrl115-0001.png")) << "nothing beside the program";
}

// The installed program puts its pictures where a desktop user looks, and
// says where; it needs no display for that.
TEST(CapturePlace, TheInstalledWindowKeepsItsPicturesInThePicturesDirectory) {
    char pattern[] = "/tmp/ostrel-pictures-home-XXXXXX";
    const std::string home = mkdtemp(pattern);
    std::filesystem::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const std::string run = "cd '" + home + "' && env -u DISPLAY -u XDG_CONFIG_HOME HOME='" + home + "' " +
                            INSTALLED_WINDOW_EXECUTABLE + " --help >out.txt 2>err.txt";
    ASSERT_EQ(shell(run), 0) << read_file(home + "/err.txt");
    const std::string out = read_file(home + "/out.txt");
    EXPECT_NE(out.find("Screenshots and captures go into " + home + "/Bilder/ostrel-life."), std::string::npos)
        << out;
    std::filesystem::remove_all(home);
}

}  // namespace
