// SPDX-License-Identifier: MIT
#include "host/live/live_host.h"

#include <ctime>

#include "host/machine/typed_line.h"

// feed_keyboard(true) has to leave at least one keystroke in the queue, since front() on an empty
// one is undefined.
bool LiveHost::read_line(std::string& line) {
    return read_typed_line(line, [this] {
        feed_keyboard(true);
        const uint16_t keystroke = machine.keyboard.front();
        machine.keyboard.pop_front();
        return keystroke;
    });
}

uint32_t LiveHost::bios_ticks() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const uint64_t seconds = static_cast<uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    // The product needs 64 bits: late in the day it passes 100 billion. Noon, 43200 seconds, gives
    // 786520 ticks.
    return static_cast<uint32_t>(seconds * 1573040 / 86400);
}

int64_t LiveHost::calendar_time() { return static_cast<int64_t>(std::time(nullptr)); }
