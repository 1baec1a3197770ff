// SPDX-License-Identifier: MIT
#include "library_screens/save_restore.h"

#include <cstring>

#include "state/run_state.h"
#include "engine/cells.h"
#include "library/image_buffers.h"
#include "library/library_lock.h"
#include "library/packing.h"
#include "library_screens/picker.h"
#include "screens/pc.h"
#include "screens/text_draw.h"
#include "screens/text_screen.h"
#include "screens/zoom.h"

namespace {

bool read_stream(PatternEntry entry) {
    // An empty entry (an empty library's slot 0) is an empty field, with or
    // without a data file.
    return entry.length == 0 || read_image(entry);
}

// The picker lists the library as it stands now: another program may have
// changed the files since this one last read them. Damage not told before is
// told first, in a box that then leaves the screen. When the files cannot be
// read the list is the one read before, and the change the user then makes
// reads them again and tells what it finds.
void read_library_again() {
    const LibraryReread read = reread_library();
    if (read == LibraryReread::KEPT && library_in_use) {
        // Another program holds it all the wait long: the list may be empty
        // or old, and the user is told why.
        const uint8_t bottom = show_library_failure("The library cannot be read");
        for (uint8_t row = LIBRARY_FAILURE_ROW; row <= bottom; ++row) put_text(0, row, TEXT_ATTR_DEFAULT, "", 80);
        return;
    }
    if (read == LibraryReread::KEPT || !library_damage_is_news(read == LibraryReread::FRESH)) return;
    const uint8_t bottom = show_library_failure("Library damaged");
    // The damage box, from a row above the one-line boxes (picker.h).
    for (uint8_t row = LIBRARY_FAILURE_ROW - 1; row <= bottom; ++row)
        put_text(0, row, TEXT_ATTR_DEFAULT, "", 80);
}

// The name of a new image; the end of input gives an empty name.
void ask_for_name(char* name, int capacity) {
    set_cursor_position(16, 44);
    centred_boxed_text(15, "Name of new image:              ");
    if (!read_console_line(name, capacity)) {
        name[0] = 0;
        return;
    }
    // The line end, or the last character that fitted.
    const size_t length = std::strlen(name);
    if (length > 0) name[length - 1] = 0;
}

uint16_t pack_field() {
    squish_cells();
    return encode_runs();
}

}  // namespace

void show_stream(uint16_t length) {
    decode_runs(length);
    unsquish_cells();
    std::memcpy(draw_target, field_cells(), FIELD_CELLS);
    rebuild_alive();
}

bool load_image(PatternEntry entry) {
    if (!read_stream(entry)) return false;
    show_stream(entry.length);
    return true;
}

bool store_field(const char* name) { return append_image(name, pack_field()); }

void save_command() {
    enter_text_screen();
    hide_cursor();
    boxed_text(18, 0, 7, 5, "<RETURN>-Select  <F2>-New file");
    read_library_again();
    const int picked = pick_image(pattern_names(), NAME_BYTES, pattern_count);
    if (picked == PICKED_NOTHING) {
        leave_text_screen();
        return;
    }
    char name[126] = {};
    const bool replacing = picked != PICKED_NEW;
    if (replacing) std::memcpy(name, pattern_table[picked].name, NAME_BYTES);
    if (!replacing && pattern_count == PATTERN_CAPACITY) {
        std::strcpy(library_error, "the library is full (255 images)");
        show_library_failure("Could not save");
        leave_text_screen();
        return;
    }
    if (name[0] == 0) ask_for_name(name, sizeof name);
    // Stored while the text screen still shows, so that a failure can be
    // reported there; the text screen leaves the field alone. The chosen
    // image is replaced in one change: if the new one cannot be stored, the
    // old one stays.
    const bool stored =
        replacing ? replace_image(static_cast<uint8_t>(picked), name, pack_field()) : store_field(name);
    if (!stored) show_library_failure("Could not save");
    leave_text_screen();
}

void restore_command() {
    enter_text_screen();
    hide_cursor();
    boxed_text(18, 0, 7, 5, "<RETURN>-Select  D-delete  R-rename");
    read_library_again();
    int picked = pick_image(pattern_names(), NAME_BYTES, pattern_count);
    if (picked == PICKED_NEW) picked = PICKED_NOTHING;  // F2 is ESC here
    PatternEntry entry{};
    if (picked != PICKED_NOTHING) {
        // As the library holds it now, should another program have changed it.
        if (!read_chosen_image(static_cast<uint8_t>(picked), &entry)) {
            show_library_failure("Could not load");
            picked = PICKED_NOTHING;
        }
    }
    leave_text_screen();
    if (picked == PICKED_NOTHING) return;
    generation_count = 1;
    total_sites = 0;
    run_start = clock_ms() - 1;
    key_time = clock_ms();
    resume_time = clock_ms();
    show_stream(entry.length);
}
