// SPDX-License-Identifier: MIT
// The tool's output as a terminal shows it: its lines carry file names,
// pattern comments and names that come from outside, so each line goes out
// with its control bytes escaped (host/render/printable_text.h).
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

class EscapedLines : public std::streambuf {
public:
    explicit EscapedLines(std::ostream& target) : target_(target) {}
    ~EscapedLines() override;
    EscapedLines(const EscapedLines&) = delete;
    EscapedLines& operator=(const EscapedLines&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    void write_line();

    std::ostream& target_;
    std::string line_;  // what came since the last line end
};
