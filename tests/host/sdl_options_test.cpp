// SPDX-License-Identifier: MIT
// The window's command line: --help and -h, unknown options, the scale
// that the text screens need, the renderer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdl/sdl_options.h"

namespace {

// Runs parse_window_options on short command lines and checks what comes back: success or failure,
// the options, the words left for the program and the error text. The function parse puts a
// program name in front of the words, builds an argv over them and returns the four results
// together in a Parsed. Each call starts from a fresh Parsed, so no options carry over from an
// earlier command line.
struct Parsed {
    bool ok = false;
    WindowOptions options;
    std::vector<std::string> program;
    std::string error;
};

Parsed parse(std::vector<std::string> words) {
    words.insert(words.begin(), "ostrl115");
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must be complete before this loop: a
    // later insertion could move the strings and leave argv dangling.
    for (std::string& word : words) argv.push_back(word.data());
    Parsed parsed;
    parsed.ok = parse_window_options(static_cast<int>(argv.size()), argv.data(), parsed.options, parsed.program,
                                     parsed.error);
    return parsed;
}

TEST(WindowOptions, HelpWhereTheHostOptionsStand) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--scale", "2", "-h"}, {"--no-mouse", "--help", "/R"}}) {
        const Parsed parsed = parse(words);
        EXPECT_TRUE(parsed.ok) << parsed.error;
        EXPECT_TRUE(parsed.options.help) << words.back();
    }
    // After "--" every word is the program's, and so are its own slashes.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"--", "-h"}, {"/?"}, {"/R", "-h"}}) {
        const Parsed parsed = parse(words);
        EXPECT_TRUE(parsed.ok) << parsed.error;
        EXPECT_FALSE(parsed.options.help) << words.back();
        // With "/R", "-h" the last program word must be "-h": the first program word ends the
        // host's options, so a later -h is passed on.
        EXPECT_EQ(parsed.program.back(), words.back());
    }
}

TEST(WindowOptions, MistakesGetOneLineNamingThemAndTheHint) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--colour"}, "unknown option --colour"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"--scale"}, "--scale needs a value"},
        {{"--scale", "1"}, "--scale takes 2 to 16"},
        {{"--scale", "17"}, "--scale takes 2 to 16"},
        {{"--speed", "fast"}, "bad value for --speed: fast"},
        {{"--renderer", "gpu"}, "bad value for --renderer: gpu"},
    };
    for (const auto& [words, message] : cases) {
        const Parsed parsed = parse(words);
        EXPECT_FALSE(parsed.ok) << message;
        // Position 0 means that the error begins with the message, so the hint checked next can
        // only follow it on the same line.
        EXPECT_EQ(parsed.error.find(message), 0u) << parsed.error;
        EXPECT_NE(parsed.error.find("ostrl115 --help"), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

TEST(WindowOptions, RendererAndSmallestScale) {
    EXPECT_EQ(parse({}).options.renderer, RendererChoice::Auto);
    EXPECT_EQ(parse({"--renderer", "software"}).options.renderer, RendererChoice::Software);
    EXPECT_EQ(parse({"--renderer", "accelerated"}).options.renderer, RendererChoice::Accelerated);
    EXPECT_EQ(parse({"--renderer", "auto"}).options.renderer, RendererChoice::Auto);
    const Parsed smallest = parse({"--scale", "2"});
    EXPECT_TRUE(smallest.ok);
    EXPECT_EQ(smallest.options.scale, 2);
    // The smallest accepted scale makes a 320 pixel wide picture 640 wide, which must not fall
    // below the minimum window width.
    EXPECT_GE(2 * 320, SMALLEST_WINDOW_WIDTH);
}

}  // namespace
