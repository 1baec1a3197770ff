// SPDX-License-Identifier: MIT
// ostrl115-lib sheet: the library's contact sheet as one PNG.
#include <ostream>

#include "host/render/console_font.h"
#include "host/render/png_writer.h"
#include "tools/contact_sheet.h"
#include "tools/library_tool.h"
#include "tools/tool_buffers.h"
#include "tools/tool_support.h"

// Draws every image of the library in index order. A missing font, a library that does not open or
// a PNG that cannot be written ends the command at once; an unreadable image does not.
int sheet_command(const std::filesystem::path& library, const std::string& png_path, int columns, std::ostream& out,
                  std::ostream& err) {
    ConsoleFont font;
    std::string error;
    if (!load_default_console_font(font, error)) return fail(err, "the names are drawn in the console font: " + error);
    LibraryBuffers buffers;
    OpenLibrary opened;
    if (!open_library_in(library, LibraryUse::READ, opened, err)) return TOOL_FAILURE;
    std::vector<SheetImage> images;
    int status = TOOL_SUCCESS;
    for (int i = 0; i < pattern_count; ++i) {
        SheetImage image{name_of(pattern_table[i]), {}};
        // An image that cannot be read keeps its place, with its name alone.
        if (!load_field(pattern_table[i], image.field)) {
            // Kept rather than returned, so the loop goes on and each unreadable image gets its
            // own line in err.
            status = fail(err, "cannot read \"" + shown_name(image.name) + "\": " + library_error);
            // Drops whatever the failed load may have left in the field.
            image.field.clear();
        }
        images.push_back(std::move(image));
    }
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = draw_contact_sheet(images, columns, font, width, height);
    if (!write_png(png_path, width, height, rgb, error)) return fail(err, error);
    out << images.size() << (images.size() == 1 ? " image" : " images") << " on a sheet of " << width << " x "
        << height << " pixels, written to " << png_path << "\n";
    // After an unreadable image this is still fail's status, although the sheet was written and
    // counts that image.
    return status;
}
