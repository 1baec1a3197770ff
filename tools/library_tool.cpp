// SPDX-License-Identifier: MIT
// The commands on images: list, show, import, export, rename, delete, check.
#include "tools/library_tool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>

#include "host/render/png_writer.h"
#include "library/library_files.h"
#include "library/library_lock.h"
#include "tools/field_images.h"
#include "tools/library_check.h"
#include "tools/pattern_formats.h"
#include "tools/pattern_sources.h"
#include "tools/tool_buffers.h"
#include "tools/tool_support.h"

namespace fs = std::filesystem;

namespace {

// Import passes the pattern's own size and the position it was placed at, show the box round the
// live cells, so both report a place in one form, such as "3 x 3 at 10,20".
std::string place_text(int width, int height, int x, int y) {
    return std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(x) + "," +
           std::to_string(y);
}

// The singular is for exactly 1; an empty field reads "0 live cells".
std::string cells_text(int cells) { return std::to_string(cells) + (cells == 1 ? " live cell" : " live cells"); }

// The image of that name in the open library, unpacked.
bool load_named(const std::string& name, int& index, Field& field, std::ostream& err) {
    // The typed name goes through stored_name first, since the index holds names in that form and
    // the raw text might not match. On failure index may be left negative and field unfilled, so
    // callers use them after true alone. The library must be open already.
    index = find_image(stored_name(name));
    if (index < 0) {
        fail(err, "no image named \"" + shown_name(stored_name(name)) + "\" in the library");
        return false;
    }
    // library_error is put into the message at once, before another library call can replace it.
    if (!load_field(pattern_table[index], field)) {
        fail(err, "cannot read \"" + shown_name(name_of(pattern_table[index])) + "\": " + library_error);
        return false;
    }
    return true;
}

// A stored name that an image can be given: 1 to 13 bytes, none of them a
// NUL, since the index ends a shorter name at its first NUL.
bool check_new_name(const std::string& name, std::ostream& err) {
    // Takes the name in stored form, as find_image compares it. The library must be open, or the
    // test for a taken name has no table to search.
    if (name.empty()) {
        fail(err, "an image name needs at least one character");
        return false;
    }
    // append_image and rename_image get the name as a C string, which would end at the NUL:
    // another name than the one tested here would be stored.
    if (name.find('\0') != std::string::npos) {
        fail(err, "an image name cannot hold a NUL byte");
        return false;
    }
    // This is what refuses a taken name that the user chose. A name from free_name has passed the
    // same search already.
    if (find_image(name) >= 0) {
        fail(err, "an image named \"" + shown_name(name) + "\" exists already; rename or delete it first");
        return false;
    }
    return true;
}

// The name that the pattern or its source gives, as stored.
std::string name_from(const Pattern& pattern, const std::string& source) {
    // A name inside the pattern wins; the source is asked for one when the pattern has none.
    return stored_name(pattern.name.empty() ? fallback_name(source) : pattern.name);
}

// The name itself, or when the library has it, the smallest suffix ~2, ~3,
// ... that frees it within 13 characters: the files of one family
// ("rabbits-relation-17423", "rabbits-relation-17465") often share their
// first 13, and a loop over a collection must not skip any of them. A
// library of at most 255 images always leaves one of ~2 to ~257 free.
std::string free_name(const std::string& name) {
    if (find_image(name) < 0) return name;
    for (int n = 2;; ++n) {
        const std::string suffix = "~" + std::to_string(n);
        // The base is cut just enough for the suffix to fit: "rabbits-relat" becomes
        // "rabbits-rel~2", and with ~10 it becomes "rabbits-re~10". A short name keeps all its
        // letters, as in "glider~2".
        const std::string candidate = name.substr(0, NAME_BYTES - suffix.size()) + suffix;
        if (find_image(candidate) < 0) return candidate;
    }
}

// Both refusals make the command fail; they are told apart for the summary line of an import of
// several sources.
enum class ImportOutcome { IMPORTED, TOO_LARGE, REFUSED };

// Imports one source from start to end, with buffers and an opening of the library of its own.
// What was imported earlier therefore stays when a later source is refused, and a later source
// sees the earlier names as taken. The source is read and placed before the library is opened, so
// one that cannot be used never gets as far as a change.
ImportOutcome import_one(const fs::path& library, const ImportOptions& options, const std::string& source,
                         std::ostream& out, std::ostream& err) {
    LibraryBuffers buffers;
    OpenLibrary opened;
    Pattern pattern;
    std::string error;
    // Reading is the one step that can yield TOO_LARGE, told from the error itself; a pattern that
    // place_pattern turns down counts as REFUSED.
    if (!read_pattern_source(source, *options.standard_input, pattern, error)) {
        fail(err, error);
        return is_too_large_error(error) ? ImportOutcome::TOO_LARGE : ImportOutcome::REFUSED;
    }
    int x = 0;
    int y = 0;
    // A position given outright wins over centring, and both win over the default position.
    if (options.at_given) {
        x = options.x;
        y = options.y;
    } else if (options.centre) {
        // Integer halves: of 5 spare columns, 2 go to the left and 3 to the right.
        x = (FIELD_WIDTH - pattern.width) / 2;
        y = (FIELD_HEIGHT - pattern.height) / 2;
    } else {
        default_position(pattern, x, y);
    }
    Field field;
    if (!place_pattern(pattern, x, y, field, error)) {
        fail(err, source + ": " + error);
        return ImportOutcome::REFUSED;
    }
    if (!open_library_in(library, LibraryUse::CHANGE, opened, err)) return ImportOutcome::REFUSED;
    // A name the user chose is refused when taken: a suffix would surprise.
    std::string wanted;
    // Without a chosen name, one is derived and may get a suffix. A chosen name must pass
    // stored_new_name and is then used as it is or refused.
    if (options.name.empty())
        wanted = name_from(pattern, source);
    else if (!stored_new_name(options.name, wanted, err))
        return ImportOutcome::REFUSED;
    const std::string name = options.name.empty() ? free_name(wanted) : wanted;
    // For a derived name this still catches an empty one or a NUL byte, which free_name does not
    // look for.
    if (!check_new_name(name, err)) return ImportOutcome::REFUSED;
    // Tested before anything is packed or written, so that a full library gets a message of its
    // own.
    if (pattern_count >= PATTERN_CAPACITY) {
        fail(err, "the library is full: it holds " + std::to_string(PATTERN_CAPACITY) + " images");
        return ImportOutcome::REFUSED;
    }
    // append_image is told the length but not where the bytes are: the packed stream waits in a
    // shared buffer. Nothing that packs or unpacks another image may come between these two calls.
    const uint16_t length = pack_field(field);
    if (!append_image(name.c_str(), length)) {
        fail(err, "cannot import " + source + ": " + library_error);
        return ImportOutcome::REFUSED;
    }
    out << "Imported \"" << shown_name(name) << "\"";
    // The two names differ just when free_name had to add a suffix, so the user learns why the
    // image is not called what the pattern says.
    if (name != wanted) out << " (\"" << shown_name(wanted) << "\" is taken)";
    out << ": " << cells_text(static_cast<int>(pattern.cells.size())) << ", "
        << place_text(pattern.width, pattern.height, x, y) << "\n";
    return ImportOutcome::IMPORTED;
}

bool write_text_file(const std::string& path, const std::string& text, std::ostream& err) {
    // Binary mode keeps the line ends as they are in the text on every platform; trunc replaces
    // whatever the file held.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file << text;
    // Closed by hand, because closing writes out what is still buffered. A full disk may show
    // first here, and the destructor would drop that error.
    if (file) file.close();
    if (!file) {
        fail(err, "cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

// Lists every image even when some cannot be unpacked: such a row says "unreadable", its reason
// goes to err, and the command fails at the end.
int list_command(const fs::path& library, std::ostream& out, std::ostream& err) {
    LibraryBuffers buffers;
    OpenLibrary opened;
    if (!open_library_in(library, LibraryUse::READ, opened, err)) return TOOL_FAILURE;
    if (pattern_count == 0) {
        out << "No images in " << library.string() << "\n";
        return TOOL_SUCCESS;
    }
    char line[200];
    // These column widths must match those of the row format below, or the headings drift from
    // their columns.
    std::snprintf(line, sizeof line, "%5s  %-13s  %10s  %6s  %8s\n", "index", "name", "live cells", "bytes", "offset");
    out << line;
    int status = TOOL_SUCCESS;
    for (int i = 0; i < pattern_count; ++i) {
        const PatternEntry& entry = pattern_table[i];
        Field field;
        std::string cells = "unreadable";
        // The index holds no cell count, so each image is unpacked in full to count its live
        // cells.
        if (load_field(entry, field))
            cells = std::to_string(live_box(field).cells);
        else
            status = fail(err, "cannot read \"" + shown_name(name_of(entry)) + "\": " + library_error);
        // Padded by characters, one a stored byte, not by the bytes of UTF-8.
        const std::string name = name_of(entry);
        // The "%*s" with an empty string prints the missing spaces: 7 of them after the 6 bytes of
        // "glider", to fill 13.
        std::snprintf(line, sizeof line, "%5d  %s%*s  %10s  %6u  %8u\n", i, shown_name(name).c_str(),
                      static_cast<int>(NAME_BYTES - name.size()), "", cells.c_str(),
                      static_cast<unsigned>(entry.length), static_cast<unsigned>(entry.offset));
        out << line;
    }
    return status;
}

// With a PNG path the whole field is written as a picture; without one, the box round the live
// cells is printed as text.
int show_command(const fs::path& library, const std::string& name, const std::string& png_path, std::ostream& out,
                 std::ostream& err) {
    LibraryBuffers buffers;
    OpenLibrary opened;
    if (!open_library_in(library, LibraryUse::READ, opened, err)) return TOOL_FAILURE;
    int index = 0;
    Field field;
    if (!load_named(name, index, field, err)) return TOOL_FAILURE;
    const std::string shown = shown_name(name_of(pattern_table[index]));
    const LiveBox box = live_box(field);
    if (!png_path.empty()) {
        // Starts all zero, which is black, so the loop has to set the live cells alone, to white.
        // The field runs row by row like the picture, so cell i is pixel i and its bytes start at
        // 3 * i.
        std::vector<uint8_t> rgb(field.size() * 3, 0);
        for (size_t i = 0; i < field.size(); ++i)
            if (field[i] != 0) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = 255;
        std::string error;
        if (!write_png(png_path, FIELD_WIDTH, FIELD_HEIGHT, rgb, error)) return fail(err, error);
        out << shown << ": " << cells_text(box.cells) << ", the whole field written to " << png_path << "\n";
        return TOOL_SUCCESS;
    }
    // An empty field has no box to place or print. This comes after the PNG branch, so an empty
    // image can still be written as a black picture.
    if (box.cells == 0) {
        out << shown << ": no live cells\n";
        return TOOL_SUCCESS;
    }
    out << shown << ": " << cells_text(box.cells) << ", " << place_text(box.width, box.height, box.left, box.top)
        << "\n";
    // Rows and columns run over the box, not the field, so each row has the box's full width, dead
    // cells at its ends included.
    for (int y = box.top; y < box.top + box.height; ++y) {
        std::string row;
        for (int x = box.left; x < box.left + box.width; ++x)
            row += field[static_cast<size_t>(y * FIELD_WIDTH + x)] != 0 ? 'O' : '.';
        out << row << "\n";
    }
    return TOOL_SUCCESS;
}

// A refused source does not stop the loop. Of three sources with one too large, two are imported,
// the summary counts 2, 1 and 0, and the command still fails.
int import_command(const fs::path& library, const ImportOptions& options, std::ostream& out, std::ostream& err) {
    int imported = 0;
    int too_large = 0;
    int refused = 0;
    for (const std::string& source : options.sources) {
        switch (import_one(library, options, source, out, err)) {
        case ImportOutcome::IMPORTED:
            ++imported;
            break;
        case ImportOutcome::TOO_LARGE:
            ++too_large;
            break;
        case ImportOutcome::REFUSED:
            ++refused;
            break;
        }
    }
    // For a single source the line from import_one has said it all.
    if (options.sources.size() > 1)
        out << imported << " imported, " << too_large << " refused as too large for the " << FIELD_WIDTH << " x "
            << FIELD_HEIGHT << " field, " << refused << " refused for another reason\n";
    return too_large + refused == 0 ? TOOL_SUCCESS : TOOL_FAILURE;
}

int export_command(const fs::path& library, const std::string& name, const std::string& rle_path, std::ostream& out,
                   std::ostream& err) {
    LibraryBuffers buffers;
    OpenLibrary opened;
    if (!open_library_in(library, LibraryUse::READ, opened, err)) return TOOL_FAILURE;
    int index = 0;
    Field field;
    if (!load_named(name, index, field, err)) return TOOL_FAILURE;
    const std::string rle = field_to_rle(field, shown_name(name_of(pattern_table[index])));
    // Without a path the RLE text goes to out with no message round it, so that the output can be
    // used as a pattern file.
    if (rle_path.empty()) {
        out << rle;
        return TOOL_SUCCESS;
    }
    return write_text_file(rle_path, rle, err) ? TOOL_SUCCESS : TOOL_FAILURE;
}

int rename_command(const fs::path& library, const std::string& old_name, const std::string& new_name,
                   std::ostream& out, std::ostream& err) {
    LibraryBuffers buffers;
    OpenLibrary opened;
    if (!open_library_in(library, LibraryUse::CHANGE, opened, err)) return TOOL_FAILURE;
    const int index = find_image(stored_name(old_name));
    if (index < 0) return fail(err, "no image named \"" + shown_name(stored_name(old_name)) + "\" in the library");
    std::string name;
    if (!stored_new_name(new_name, name, err)) return TOOL_FAILURE;
    // Must come before check_new_name, which would find this very image under the name and refuse
    // it as taken.
    if (name == name_of(pattern_table[index])) {
        out << "\"" << shown_name(name) << "\" has that name already\n";
        return TOOL_SUCCESS;
    }
    if (!check_new_name(name, err)) return TOOL_FAILURE;
    // The cast loses nothing: a library holds at most 255 images, so an index is at most 254.
    if (!rename_image(static_cast<uint8_t>(index), name.c_str()))
        return fail(err, "cannot rename \"" + shown_name(stored_name(old_name)) + "\": " + library_error);
    // The old name is taken from the argument, since the table entry may by now hold the new one.
    out << "Renamed \"" << shown_name(stored_name(old_name)) << "\" to \"" << shown_name(name) << "\"\n";
    return TOOL_SUCCESS;
}

int delete_command(const fs::path& library, const std::string& name, std::ostream& out, std::ostream& err) {
    LibraryBuffers buffers;
    OpenLibrary opened;
    if (!open_library_in(library, LibraryUse::CHANGE, opened, err)) return TOOL_FAILURE;
    const int index = find_image(stored_name(name));
    if (index < 0) return fail(err, "no image named \"" + shown_name(stored_name(name)) + "\" in the library");
    // Copied before the delete, after which this place in the table may belong to another image;
    // both messages below need the name.
    const std::string deleted = name_of(pattern_table[index]);
    if (!delete_image(static_cast<uint8_t>(index)))
        return fail(err, "cannot delete \"" + shown_name(deleted) + "\": " + library_error);
    out << "Deleted \"" << shown_name(deleted) << "\"\n";
    return TOOL_SUCCESS;
}

// Reads and reports, and leaves any leftover of a change as it is. Findings make the command fail,
// notes do not.
int check_command(const fs::path& library, std::ostream& out, std::ostream& err) {
    if (!is_library_directory(library, err)) return TOOL_FAILURE;
    // A change of another process under way is no damage: wait for its end.
    locate_library((library / "ostrl115-lib").string().c_str());
    // Held until the command returns, so that no other process using the lock changes the files
    // between the reads of the check.
    const LibraryLock lock;
    // Another process still using the library ends the check. A lock that failed for some other
    // reason does not, and the files are then read without it.
    if (!lock.held && library_in_use) return fail(err, library_error);
    const LibraryCheck check = check_library_files(library);
    // Nothing else was judged in this case, so the command stops before it could print a count or
    // "sound".
    if (!check.unreadable.empty()) {
        out << "cannot be read: " << check.unreadable << "\n";
        return fail(err, "the library in " + library.string() + " cannot be read (" + check.unreadable +
                             "); every change is refused until it can");
    }
    // The findings are tested too, since a leftover apso.ndx that fits nothing is one even when
    // neither library file exists; that case must go on to be reported as damage.
    if (!check.index_exists && !check.data_exists && check.findings.empty()) {
        out << "No library in " << library.string() << "\n";
        for (const std::string& note : check.notes) out << "note: " << note << "\n";
        return TOOL_SUCCESS;
    }
    // The number is of records really read: a count of 5 in a file with room for 3 whole records
    // shows 3 here, and the mismatch appears among the findings.
    out << "Library in " << library.string() << ": " << check.records << " records in OSTRL.NDX, ";
    if (check.data_readable)
        out << check.data_bytes << " bytes in OSTRL.DAT\n";
    else
        out << "OSTRL.DAT unread\n";
    for (const std::string& note : check.notes) out << "note: " << note << "\n";
    for (const std::string& finding : check.findings) out << "damaged: " << finding << "\n";
    if (check.findings.empty()) {
        out << "sound\n";
        return TOOL_SUCCESS;
    }
    return fail(err, std::to_string(check.findings.size()) + (check.findings.size() == 1 ? " problem" : " problems") +
                         " found in the library in " + library.string() + "; `" + LIBRARY_REPAIR_COMMAND +
                         "` keeps every image the program restores");
}
