// SPDX-License-Identifier: MIT
#include "screens/status.h"

#include <cstdint>

#include "engine/cells.h"
#include "screens/input.h"
#include "screens/pc.h"
#include "screens/text_draw.h"

// Until a key waits, each pass prints the current figures and then runs one generation through
// this pointer, which is called without a null test and so must be set before show_status.
void (*status_step_routine)() = nullptr;

void show_status() {
    total_sites = 0;
    set_video_mode(MODE_TEXT_80x25);
    boxed_text(2, 0, 0x02, 0x05, "Births");
    boxed_text(12, 0, 0x02, 0x05, "Cells ");
    boxed_text(22, 0, 0x02, 0x05, "Gen/Sec");
    boxed_text(33, 0, 0x02, 0x05, "Generations");
    // One millisecond early, so that now - start is at least 1 in the first division.
    const uint32_t start = clock_ms() - 1;
    hide_cursor();
    // From the edit mode the list does not follow the edits yet.
    rebuild_alive();
    uint16_t passes = 0;
    while (!key_available()) {
        const uint32_t now = clock_ms();
        const int32_t rate = static_cast<int32_t>(static_cast<int32_t>(passes) * 1000 / static_cast<int32_t>(now - start));
        // Pass 0 goes to row 3, pass 19 to row 22, pass 20 to row 3 again.
        const uint8_t row = static_cast<uint8_t>(passes % 20 + 3);
        put_number(4, row, births, 5);
        put_number(14, row, live_cells, 5);
        put_number(27, row, static_cast<uint16_t>(rate), 5);
        put_number(37, row, passes, 5);
        status_step_routine();
        ++passes;
    }
    // Removes the key that ended the loop, so the caller does not read it.
    read_key();
}
