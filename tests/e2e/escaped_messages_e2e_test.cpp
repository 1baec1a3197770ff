// SPDX-License-Identifier: MIT
// What the executables print of a script, a recording, a file or its name
// shows its control bytes escaped: a hostile file cannot set the terminal's
// title, clear it or move its cursor through a message.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/headless_run.h"

namespace {

// Feeds control bytes to the executables through scripts, arguments, file names and file contents,
// and checks that they come out as visible escapes. Each EscapeCase goes through one parameterised
// test, which writes the case's files into a fresh directory, runs the executable there and looks
// for the expected text in standard error. Both output streams then pass through
// is_safe_for_a_terminal, so a raw control byte anywhere in them fails the case.
struct EscapeCase {
    // Also the source of the test's name, so two cases must still differ once their punctuation
    // has become underscores.
    const char* what;
    const char* executable;
    std::vector<std::string> arguments;
    std::string script;    // written to script.txt first when not empty
    std::string file;      // a file of that name and these bytes, when `file_bytes` is not empty
    std::string file_bytes;
    std::string said;      // what standard error holds, escaped
};

// GoogleTest finds this through the argument's type and prints the words in place of the struct's
// raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.what; }

// No byte that a terminal obeys: C0 controls but the line end, DEL, C1
// controls in UTF-8 (0xC2 0x80 to 0xC2 0x9F).
bool is_safe_for_a_terminal(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a byte such as 0xC3 would be negative, count as below 0x20 and
        // condemn ordinary UTF-8 text.
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return false;
        // 0xC2 alone proves nothing, as it also leads printable characters: 0xC2 0x9B is the
        // control U+009B and fails, 0xC2 0xA0 is a no-break space and passes.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return false;
    }
    return true;
}

class EscapedMessages : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedMessages, ShowControlBytesEscaped) {
    const EscapeCase& c = GetParam();
    HeadlessRun run = new_run_directory();
    std::vector<std::string> arguments = c.arguments;
    // A case that leaves the script empty gets no --script option, so it can pass its own, as the
    // missing script's name does.
    if (!c.script.empty()) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the program starts. Binary mode keeps the bytes as given.
        std::ofstream(run.path("script.txt"), std::ios::binary) << c.script;
        arguments.insert(arguments.begin(), {"--script", "script.txt"});
    }
    // The file's name may itself hold control bytes; it is created with them unescaped.
    if (!c.file_bytes.empty()) std::ofstream(run.path(c.file), std::ios::binary) << c.file_bytes;
    const HeadlessRun result = run_in_directory(run.directory, {"DISPLAY"}, c.executable, arguments);
    EXPECT_NE(result.status, 0);
    // Only a part of the message is given in the case, so this is a search and not a comparison.
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    // The search above would still succeed if the raw bytes stood elsewhere in the message beside
    // the escaped ones; this looks at the whole text.
    EXPECT_TRUE(is_safe_for_a_terminal(result.err)) << result.err;
    EXPECT_TRUE(is_safe_for_a_terminal(result.out)) << result.out;
    std::filesystem::remove_all(run.directory);
}

// The terminal sequence that sets a window title: ESC, ]0; and the text, ended by BEL.
const std::string TITLE = "\x1B]0;TITLE\x07";
// The doubled backslashes make this plain text, the four characters \x1B where TITLE has one byte.
const std::string TITLE_SHOWN = "\\x1B]0;TITLE\\x07";

// The literal for the C1 control is split before 31m because a hex escape takes in every hex digit
// that follows it. For the image name given to the tool only "no image named" is searched for, so
// there the escaping is checked by is_safe_for_a_terminal alone.
INSTANTIATE_TEST_SUITE_P(
    Messages, EscapedMessages,
    testing::Values(
        EscapeCase{"an unknown key in a script", HEADLESS_EXECUTABLE, {}, "key " + TITLE + "\n", "", "",
                   "script line 1: unknown key '" + TITLE_SHOWN + "'"},
        EscapeCase{"an unknown item in a script", HEADLESS_EXECUTABLE, {}, "frob\x1B[2J\n", "", "",
                   "script line 1: cannot read 'frob\\x1B[2J'"},
        EscapeCase{"a C1 control in a script", HEADLESS_EXECUTABLE, {}, "key \xC2\x9B" "31m\n", "", "",
                   "\"\\xC2\\x9B\" (U+009B)"},
        EscapeCase{"a line of bytes that are no UTF-8", HEADLESS_EXECUTABLE, {}, "line \xFF\x1B\n", "", "",
                   "script line 1: the byte \\xFF is not UTF-8"},
        EscapeCase{"a missing script's name", HEADLESS_EXECUTABLE, {"--script", "no" + TITLE + ".txt"}, "", "", "",
                   "cannot read script no" + TITLE_SHOWN + ".txt"},
        EscapeCase{"a dump that cannot be written", HEADLESS_EXECUTABLE, {}, "dump text no/" + TITLE + ".txt\n", "",
                   "", "no/" + TITLE_SHOWN + ".txt"},
        EscapeCase{"the headless host's unknown option", HEADLESS_EXECUTABLE, {"--x" + TITLE}, "", "", "",
                   "unknown option --x" + TITLE_SHOWN},
        EscapeCase{"the window's unknown option", WINDOW_EXECUTABLE, {"--x" + TITLE}, "", "", "",
                   "unknown option --x" + TITLE_SHOWN},
        EscapeCase{"the tool's unknown option", TOOL_EXECUTABLE, {"--x" + TITLE}, "", "", "",
                   "unknown option --x" + TITLE_SHOWN},
        EscapeCase{"a pattern file that is not there", TOOL_EXECUTABLE, {"--dir", ".", "import", "gone" + TITLE + ".rle"},
                   "", "", "", "gone" + TITLE_SHOWN + ".rle: No such file or directory"},
        EscapeCase{"a broken pattern file's name", TOOL_EXECUTABLE, {"--dir", ".", "import", "bad" + TITLE + ".rle"}, "",
                   "bad" + TITLE + ".rle", "x = 2, y = 1\no?!\n", "bad" + TITLE_SHOWN + ".rle:2:2: unexpected character"},
        EscapeCase{"an image name given to the tool", TOOL_EXECUTABLE, {"--dir", ".", "delete", "x" + TITLE}, "", "", "",
                   "no image named"},
        EscapeCase{"the icon drawer's pattern file", ICON_EXECUTABLE, {"gone" + TITLE + ".rle", "32", "icon.png"}, "",
                   "", "", "gone" + TITLE_SHOWN + ".rle: No such file or directory"},
        EscapeCase{"the icon drawer's size", ICON_EXECUTABLE, {"icon.rle", "1" + TITLE, "icon.png"}, "", "", "",
                   "not 1" + TITLE_SHOWN}),
    [](const testing::TestParamInfo<EscapeCase>& case_info) {
        std::string name;
        // "the tool's unknown option" becomes the_tool_s_unknown_option. The cast is needed
        // because std::isalnum is undefined for negative values other than EOF.
        for (const char* c = case_info.param.what; *c != 0; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
