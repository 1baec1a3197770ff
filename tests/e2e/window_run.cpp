// SPDX-License-Identifier: MIT
#include "tests/e2e/window_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

// Runs the tests' outside processes through shell commands that meet in one temporary directory.
// SetUp creates it and starts Xvfb; start_program leaves the program's process number and exit
// status there as files, which TearDown and final_status read back. Commands for the display pass
// through in_display, so SetUp must have set directory and display before them.
int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string shell_output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 256> chunk{};
    while (fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) out += chunk.data();
    pclose(pipe);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

void WindowTest::SetUp() {
    char pattern[] = "/tmp/ostrel-window-XXXXXX";
    directory = mkdtemp(pattern);
    // Xvfb takes a free display number and says which, so parallel tests
    // never meet on one.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    server = fork();
    if (server == 0) {
        close(pipe_ends[0]);
        const std::string descriptor = std::to_string(pipe_ends[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // Xvfb must hold the only write end: if it dies, read then returns 0 and the loop below ends
    // at once instead of waiting out its 10 seconds.
    close(pipe_ends[1]);
    // The number comes with a line end in a write of its own; the pipe stays
    // open until both are read, or Xvfb fails writing the second.
    std::string number;
    pollfd ready{pipe_ends[0], POLLIN, 0};
    char byte = 0;
    while (number.find('\n') == std::string::npos && poll(&ready, 1, 10000) == 1 && read(pipe_ends[0], &byte, 1) == 1)
        number += byte;
    close(pipe_ends[0]);
    const bool started = number.find('\n') != std::string::npos;
    ASSERT_TRUE(started) << "Xvfb did not start (the test command installs xvfb)";
    display = ":" + std::to_string(std::atoi(number.c_str()));
}

void WindowTest::TearDown() {
    // A failed check must not leave the program running.
    shell("cd '" + directory + "' && test -f pid.txt && kill $(cat pid.txt) 2>/dev/null");
    // server is -1 until fork succeeds, and kill with -1 would signal every process the user may
    // signal.
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
}

std::string WindowTest::in_display(const std::string& command) const {
    return "cd '" + directory + "' && DISPLAY=" + display + " timeout 20 " + command;
}

void WindowTest::start_program(const std::string& arguments) {
    const std::string program = directory + "/ostrl115";
    // A second start in the same test finds the link already there, and symlink would fail on it.
    if (!std::filesystem::is_symlink(program)) {
        ASSERT_EQ(symlink(WINDOW_EXECUTABLE, program.c_str()), 0);
    }
    // An old status.txt would make final_status answer for the previous run.
    shell("cd '" + directory + "' && rm -f status.txt out.txt err.txt");
    // The subshell stays behind as the program's parent, since only a parent can wait for its
    // status; the last & lets shell return while both run.
    const std::string run = "cd '" + directory + "' && (DISPLAY=" + display + " ./ostrl115 " + arguments +
                            " >out.txt 2>err.txt & echo $! >pid.txt; wait $!; echo $? >status.txt) >/dev/null 2>&1 &";
    ASSERT_EQ(shell(run), 0);
    ASSERT_EQ(shell(in_display("xdotool search --sync --name 'Ostrel Life' >window.txt")), 0);
}

std::string WindowTest::final_status() const {
    std::string status;
    // The shell creates status.txt empty before echo fills it, so the loop waits for a word in it,
    // not for the file: 100 x 50 ms, about 5 s. After that the result is empty.
    for (int i = 0; i < 100 && status.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream(directory + "/status.txt") >> status;
    }
    return status;
}

int WindowTest::keys(const std::string& names) const {
    if (shell(in_display("xdotool search --name 'Ostrel Life' windowfocus --sync")) != 0) return -1;
    return shell(in_display("xdotool key --delay 150 " + names));
}

std::string WindowTest::title() const {
    return shell_output(in_display("xdotool search --name 'Ostrel Life' getwindowname"));
}

bool WindowTest::program_screenshot(RgbImage& image) {
    char name[32];
    // The first call waits for ostrl115-0001.png, the second for ostrl115-0002.png, in step with
    // the program's own numbering.
    std::snprintf(name, sizeof name, "ostrl115-%04d.png", ++screenshots);
    if (keys("ctrl+F5") != 0) return false;
    for (int i = 0; i < 50; ++i) {
        if (read_png(directory + "/" + name, image)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
