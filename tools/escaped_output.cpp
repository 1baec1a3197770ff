// SPDX-License-Identifier: MIT
#include "tools/escaped_output.h"

#include "host/render/printable_text.h"

EscapedLines::~EscapedLines() { sync(); }

void EscapedLines::write_line() {
    target_ << printable_text(line_, true);
    line_.clear();
}

EscapedLines::int_type EscapedLines::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    line_.push_back(traits_type::to_char_type(c));
    // A whole line at a time, so that a character split over two writes
    // is seen whole.
    if (c == '\n') write_line();
    return c;
}

std::streamsize EscapedLines::xsputn(const char* text, std::streamsize count) {
    for (std::streamsize i = 0; i < count; ++i) overflow(traits_type::to_int_type(text[i]));
    return count;
}

int EscapedLines::sync() {
    write_line();
    target_.flush();
    return target_ ? 0 : -1;
}
