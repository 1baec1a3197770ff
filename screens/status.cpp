// SPDX-License-Identifier: MIT
#include "screens/status.h"

#include <cstdint>

#include "engine/cells.h"
#include "screens/input.h"
#include "screens/pc.h"
#include "screens/text_draw.h"

void (*status_step_routine)() = nullptr;

namespace {

// In signed 32 bits, as the DOS program worked it out, so a clock that steps
// back shows a negative rate as it did. Equal readings (a wrapped clock, or
// one a script steps back) have measured no time: 0, where the DOS program
// stopped on a division by zero.
int32_t passes_per_second(uint16_t passes, uint32_t start, uint32_t now) {
    const int32_t elapsed = static_cast<int32_t>(now - start);
    return elapsed == 0 ? 0 : static_cast<int32_t>(passes) * 1000 / elapsed;
}

}  // namespace

void show_status() {
    total_sites = 0;
    set_video_mode(MODE_TEXT_80x25);
    boxed_text(2, 0, 0x02, 0x05, "Births");
    boxed_text(12, 0, 0x02, 0x05, "Cells ");
    boxed_text(22, 0, 0x02, 0x05, "Gen/Sec");
    boxed_text(33, 0, 0x02, 0x05, "Generations");
    const uint32_t start = clock_ms() - 1;
    hide_cursor();
    // From the edit mode the list does not follow the edits yet.
    rebuild_alive();
    uint16_t passes = 0;
    while (!key_available()) {
        const uint32_t now = clock_ms();
        const int32_t rate = passes_per_second(passes, start, now);
        const uint8_t row = static_cast<uint8_t>(passes % 20 + 3);
        put_number(4, row, births, 5);
        put_number(14, row, live_cells, 5);
        put_number(27, row, static_cast<uint16_t>(rate), 5);
        put_number(37, row, passes, 5);
        status_step_routine();
        ++passes;
    }
    read_key();
}
