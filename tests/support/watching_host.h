// SPDX-License-Identifier: MIT
// A FakeHost that keeps every text screen the program waits on for a key,
// so a test can ask what the user was shown.
#pragma once

#include <string>
#include <vector>

#include "screens/pc.h"
#include "tests/support/fake_host.h"

class WatchingHost : public FakeHost {
public:
    std::vector<std::string> waited_on;

    void feed_keyboard(bool wait) override {
        if (wait) waited_on.push_back(text_of_screen());
        FakeHost::feed_keyboard(wait);
    }
    // The 80 x 25 characters of text memory, row after row.
    static std::string text_of_screen() {
        std::string text;
        for (int i = 0; i < TEXT_COLUMNS * TEXT_ROWS; ++i) text += static_cast<char>(text_memory()[2 * i]);
        return text;
    }
    bool showed(const std::string& text) const {
        for (const std::string& screen : waited_on)
            if (screen.find(text) != std::string::npos) return true;
        return false;
    }
};
