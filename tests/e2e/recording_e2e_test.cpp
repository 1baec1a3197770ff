// SPDX-License-Identifier: MIT
// Recorded sessions for real: a person's session typed into the window
// under a virtual X server with xdotool, recorded, then replayed by the
// headless host and by the window itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/e2e/headless_run.h"
#include "tests/e2e/window_run.h"
#include "tests/support/library_bytes.h"

namespace {

// The library both runs start from: two images the picker lists.
const std::vector<HandImage> START_LIBRARY = {
    {"block", stream_of_field(field_with({{100, 100}, {101, 100}, {100, 101}, {101, 101}}))},
    {"glider", stream_of_field(field_with({{51, 50}, {52, 51}, {50, 52}, {51, 52}, {52, 52}}))},
};

class RecordingE2e : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        write_library(directory, START_LIBRARY);
    }

    int typed(const std::string& text) const { return shell(in_display("xdotool type --delay 120 '" + text + "'")); }

    // Waits (up to 5 s) until the title shows `text`, or no longer does.
    bool title_shows(const std::string& text, bool shown) const {
        for (int i = 0; i < 50; ++i) {
            if ((title().find(text) != std::string::npos) == shown) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Waits (up to 20 s) until the program's standard error says `text`.
    bool said(const std::string& text) const {
        for (int i = 0; i < 200; ++i) {
            if (read_file(directory + "/err.txt").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The headless host's replay of the recording, from the same library.
    HeadlessRun replay_headless() const {
        HeadlessRun run = new_run_directory();
        write_library(run.directory, START_LIBRARY);
        std::filesystem::copy_file(directory + "/rec.txt", run.path("rec.txt"));
        HeadlessRun result = run_in_directory(run.directory, {}, "./ostrl115-headless",
                                              {"--script", "rec.txt", "--dump-png", "end.png"});
        result.directory = run.directory;
        return result;
    }
};

TEST_F(RecordingE2e, ASessionInTheWindowReplaysExactlyHeadless) {
    start_program("--record rec.txt --scale 2 -- /R 1");
    EXPECT_TRUE(title_shows(" - recording (Ctrl+F9 ends it)", true)) << title();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Paused, a generation on, a cell drawn with the mouse in edit mode.
    ASSERT_EQ(keys("p n e"), 0);
    ASSERT_EQ(shell(in_display("xdotool mousemove --window $(head -1 window.txt) 320 240")), 0);
    ASSERT_EQ(shell(in_display("xdotool mousemove_relative --sync 24 16")), 0);
    ASSERT_EQ(keys("space d"), 0);
    ASSERT_EQ(shell(in_display("xdotool mousemove_relative --sync 30 0")), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Out of edit mode, the help screen and back, a save through the picker
    // under a new name (a typing mistake mended), a generation more.
    ASSERT_EQ(keys("u Return h"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(keys("Escape s F2"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(typed("REC FIELDX"), 0);
    ASSERT_EQ(keys("BackSpace Return"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(keys("n ctrl+F5"), 0);
    ASSERT_TRUE(said("screenshot")) << read_file(directory + "/err.txt");
    ASSERT_EQ(keys("ctrl+F9"), 0);
    ASSERT_TRUE(said("the recording rec.txt ended (Ctrl+F9)")) << read_file(directory + "/err.txt");
    EXPECT_TRUE(title_shows(" - recording", false)) << title();
    ASSERT_EQ(keys("Escape"), 0);
    EXPECT_EQ(final_status(), "0");

    const std::string recording = read_file(directory + "/rec.txt");
    // What the session read is all there.
    for (const char* item : {"\narguments /R 1\n", "\nkey p\n", "\nmouse ", "\nkey Space\n", "\nline REC FIELD\n",
                             "\nclock ", "\npolls ", "\n# ended by Ctrl+F9\n"})
        EXPECT_NE(recording.find(item), std::string::npos) << item << " in\n" << recording;
    ASSERT_NE(read_bytes(directory + "/OSTRL.NDX"), index_bytes(START_LIBRARY)) << "the save changed the library";

    const HeadlessRun replayed = replay_headless();
    EXPECT_EQ(replayed.status, 3) << replayed.err;
    EXPECT_EQ(replayed.err, "script ended\n");
    EXPECT_EQ(read_bytes(replayed.path("end.png")), read_bytes(directory + "/ostrl115-0001.png"))
        << "the frame the window showed at the end of the recording";
    for (const char* file : {"OSTRL.NDX", "OSTRL.DAT"})
        EXPECT_EQ(read_bytes(replayed.path(file)), read_bytes(directory + "/" + file)) << file;
}

TEST_F(RecordingE2e, ARecordingCutShortReplaysItsPrefixHeadlessAndInTheWindow) {
    start_program("--record rec.txt -- /R 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(keys("p n n e space Return"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_EQ(shell("cd '" + directory + "' && kill -KILL $(cat pid.txt)"), 0);
    EXPECT_EQ(final_status(), "137");
    const std::string recording = read_file(directory + "/rec.txt");
    ASSERT_NE(recording.find("\nkey Return\n"), std::string::npos) << recording;
    EXPECT_EQ(recording.find("\n# "), recording.find("\n# ostrl115-headless")) << "no end: the kill cut it short";

    const HeadlessRun replayed = replay_headless();
    EXPECT_EQ(replayed.status, 3) << replayed.err;
    EXPECT_EQ(replayed.err, "script ended\n");

    // The window plays it at its pace (with the arguments it names) and
    // ends on the same frame, then hands over.
    start_program("--replay rec.txt --scale 2");
    EXPECT_TRUE(title_shows(" - replay (a key takes over)", true)) << title();
    ASSERT_TRUE(said("the replay of rec.txt ended (the recording is over): the program is yours"))
        << read_file(directory + "/err.txt");
    ASSERT_EQ(keys("ctrl+F5"), 0);
    ASSERT_TRUE(said("screenshot")) << read_file(directory + "/err.txt");
    EXPECT_EQ(read_bytes(replayed.path("end.png")), read_bytes(directory + "/ostrl115-0001.png"));
    ASSERT_EQ(keys("Escape"), 0);
    EXPECT_EQ(final_status(), "0");
}

}  // namespace
