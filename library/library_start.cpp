#include "library/library_start.h"

#include "library/library_files.h"
#include "library/picker.h"
#include "library/save_restore.h"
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

void open_library(const char* program_path) {
    locate_library(program_path);
    if (!load_index()) report("Library damaged");
    // An empty library's slot 0 is all zero: an empty field.
    if (!load_image(pattern_table[0])) report("Could not load");
}
