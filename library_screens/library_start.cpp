// SPDX-License-Identifier: MIT
#include "library_screens/library_start.h"

#include <cstring>
#include <string>

#include "library/library_files.h"
#include "library/library_home.h"
#include "library/library_lock.h"
#include "library_screens/picker.h"
#include "library_screens/save_restore.h"
#include "screens/pc.h"
#include "screens/text_screen.h"

namespace {

// Start-up shows graphics already, so a problem gets a text screen of its
// own, one boxed line and a key press, like the failures of the commands.
void report(const char* what) {
    enter_text_screen();
    hide_cursor();
    show_library_failure(what);
    leave_text_screen();
}

}  // namespace

void open_library(const char* program_path, const char* chosen_directory) {
    if (chosen_directory != nullptr && chosen_directory[0] != 0) {
        locate_library_in(chosen_directory);
    } else {
        const std::string directory = default_library_directory(program_path);
        const bool made = make_default_library(directory);
        locate_library_in(directory.c_str());
        if (!made) {
            // Nothing is there to load: the program goes on with an empty
            // library, whose saves say what stands in their way.
            report("Could not make the library");
            return;
        }
    }
    bool sound = false;
    bool readable = false;
    char damage[sizeof library_error] = {};
    char unreadable[sizeof library_error] = {};
    {
        // The first image is read from the data file that the index just
        // read describes, and the lock is let go before any key is awaited.
        // A lock that cannot be had at all still lets the library be read;
        // its first change says why it cannot be made.
        const LibraryLock lock;
        sound = (lock.held || !library_in_use) && load_index();
        std::memcpy(damage, library_error, sizeof damage);
        // An empty library's slot 0 is all zero: an empty field.
        readable = pattern_table[0].length == 0 || read_image(pattern_table[0]);
        std::memcpy(unreadable, library_error, sizeof unreadable);
    }
    std::memcpy(library_error, damage, sizeof damage);
    if (library_damage_is_news(sound)) {
        // In the tool's words: what cannot be read is no damage.
        report(library_damaged && !library_in_use ? "Library damaged" : "The library cannot be read");
    }
    if (!readable) {
        std::memcpy(library_error, unreadable, sizeof unreadable);
        report("Could not load");
        return;
    }
    show_stream(pattern_table[0].length);
}
