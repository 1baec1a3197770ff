// SPDX-License-Identifier: MIT
// Text from outside (a script, a recording, a file or its name) as the
// messages that go to a terminal show it: every control character as the
// bytes it is ("\x1B"), so that no message can move the cursor, set the
// terminal's title or worse; bytes that are no UTF-8 the same way.
#pragma once

#include <string>
#include <string_view>

// Each C0 control (line ends too, unless `keep_line_ends`), DEL, each C1
// control (U+0080 to U+009F, which 8-bit terminals obey) and each byte
// that is no UTF-8 becomes \xNN a byte; the rest stays as it is.
std::string printable_text(std::string_view text, bool keep_line_ends = false);
