// SPDX-License-Identifier: MIT
// The library files. The formats are the DOS program's, byte for byte; what
// differs is how a change reaches the disk, so that no failure and no kill
// of the process at any instant can lose or damage the library.
//
// A change never writes into OSTRL.DAT or OSTRL.NDX. It writes the complete
// new data file to apso.dat (copying the kept parts of the old one through
// the first 64000 bytes of the A_ALIVE block, which is free while a text
// screen shows) and then the complete new index to apso.ndx, both in the
// library's own directory, syncs and closes both, and renames apso.dat over
// OSTRL.DAT, then apso.ndx over OSTRL.NDX. The first rename is the moment
// the change happens. The kept parts end where the last stream ends, so no
// stray bytes behind it survive a change. A rename changes only the index:
// it writes apso.ndx alone and renames it.
//
// So the files on disk always tell how far a change came, and load_index
// (and every change, before it starts) acts on that:
// - apso.dat exists: the renames had not started and the old library
//   stands; apso.ndx is removed first, then apso.dat (in that order, so that
//   being stopped between the two leaves the same case again).
// - only apso.ndx exists and holds exactly 2 + 20 * its count bytes: it is
//   complete and belongs to the data file now in place (or, for a rename, to
//   the unchanged one): it is renamed into place, finishing the change. But
//   only when it fits that data file (no stream past its end, and streams
//   when it holds bytes): a stray one is damage, and both files stay.
// - only apso.ndx, of any other size: it was cut short; removed.
//
// A failure before the first rename removes the temporary files (apso.ndx
// first) and leaves the library as it was. Should the second rename fail,
// the change has already happened, so it is finished by copying the new
// index over OSTRL.NDX in place; apso.ndx stays until that copy is synced,
// so a kill meanwhile still finishes the change at the next load.
//
// Other processes (a second copy of the program, the library tool) change
// the same files, so no change is made from what was read earlier: each one
// takes the lock of the library's directory (library_lock.h), finishes or
// undoes a change cut short, reads the index afresh, finds the caller's
// chosen image in it again, and only then writes. The directory is synced
// after the data file's rename, so that it reaches the disk before the
// index's (an index in place beside the old data file would be damage), and
// after the last rename, so that the change survives a power cut.
//
// The in-memory state is changed only once the files are: pattern_table
// (sorted) and the same records in the order they stand in the file, which
// the next change writes from. After a change the table is set from the
// records just written, which is what reading them back would give.
//
// Damaged files load what is sound in them, as the one verdict on damage
// (library_verdict.h) decides: records beyond the 255 the table holds,
// missing from a short file, of odd length, longer than image_buffer or
// lying beyond the end of the data file are left out. Such a library (and
// one with any other damage the verdict names), and an index that cannot be
// read at all, refuses every change, since writing a new index would lose
// what was left out; `ostrl115-lib repair` makes a sound library of it.
//
// This file holds the library in memory: the table, where the files are,
// and the reading of one image's stream. library_index.cpp reads the index
// and judges it; library_change.cpp makes every change.
#include "library/library_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/file_io.h"
#include "library/image_buffers.h"
#include "library/library_state.h"

PatternEntry pattern_table[PATTERN_CAPACITY] = {};
uint8_t pattern_count = 0;
char library_error[256] = {};
bool library_damaged = false;

namespace library_state {

std::string directory_path = ".";
std::string data_path = DATA_NAME;
std::string index_path = INDEX_NAME;
std::string temp_data_path = TEMP_DATA_NAME;
std::string temp_index_path = TEMP_INDEX_NAME;

PatternEntry file_records[PATTERN_CAPACITY];
int file_record_count = 0;
bool index_known = false;
bool index_holds_more = false;

PatternEntry new_records[PATTERN_CAPACITY];
uint8_t index_bytes[COUNT_BYTES + RECORD_BYTES * PATTERN_CAPACITY];

}  // namespace library_state

using namespace library_state;

namespace {

// NUL-terminated byte strings of at most 13 bytes, compared unsigned.
bool name_before(const PatternEntry& a, const PatternEntry& b) {
    for (int i = 0; i < NAME_BYTES; ++i) {
        const uint8_t x = static_cast<uint8_t>(a.name[i]);
        const uint8_t y = static_cast<uint8_t>(b.name[i]);
        if (x != y) return x < y;
        if (x == 0) return false;
    }
    return false;
}

// Where the image that the caller chose from its table stands in the table
// read afresh: the same record, else the one image of that name and length
// (a delete before it moves its stream); -1 when it is gone or ambiguous.
int find_again(const PatternEntry& chosen) {
    auto same_name = [&](const PatternEntry& entry) { return std::memcmp(entry.name, chosen.name, NAME_BYTES) == 0; };
    for (int i = 0; i < pattern_count; ++i)
        if (same_name(pattern_table[i]) && pattern_table[i].offset == chosen.offset &&
            pattern_table[i].length == chosen.length)
            return i;
    int found = -1;
    for (int i = 0; i < pattern_count; ++i) {
        if (!same_name(pattern_table[i]) || pattern_table[i].length != chosen.length) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}

}  // namespace

namespace library_state {

// The first failure of an operation is its reason; what fails while
// cleaning up after it does not replace it.
void fail_with(const char* shown, int error) {
    if (library_error[0] != 0) return;
    std::snprintf(library_error, sizeof library_error, "%s: %s", shown,
                  error == FILE_NOT_REGULAR       ? "not a regular file"
                  : error == FILE_LINK_TO_NOTHING ? "a link to nothing"
                                                  : std::strerror(error));
}

void fail_because(const char* reason) {
    if (library_error[0] != 0) return;
    std::snprintf(library_error, sizeof library_error, "%s", reason);
}

// At most the first 13 bytes of name, NUL-padded.
void set_name(char* field, const char* name) {
    const size_t length = name == nullptr ? 0 : strnlen(name, NAME_BYTES);
    if (length > 0) std::memcpy(field, name, length);
    std::memset(field + length, 0, NAME_BYTES - length);
}

// These records, in file order, become the library in memory.
void install(const PatternEntry* records, int count) {
    if (records != file_records) std::copy(records, records + count, file_records);
    file_record_count = count;
    std::copy(records, records + count, pattern_table);
    std::sort(pattern_table, pattern_table + count, name_before);
    pattern_count = static_cast<uint8_t>(count);
    index_known = true;
}

// Where the last stream ends: what the data file holds of the library.
uint32_t data_end() {
    uint32_t end = 0;
    for (int i = 0; i < file_record_count; ++i)
        end = std::max(end, file_records[i].offset + file_records[i].length);
    return end;
}

// The image the caller chose, found again after read_again.
bool find_chosen(const PatternEntry& chosen, uint8_t* index) {
    const int found = find_again(chosen);
    if (found < 0) {
        fail_because("the library changed; look again");
        return false;
    }
    *index = static_cast<uint8_t>(found);
    return true;
}

bool check_index(uint8_t index) {
    if (index < pattern_count) return true;
    std::snprintf(library_error, sizeof library_error, "The library has no image number %u", index);
    return false;
}

}  // namespace library_state

std::string program_directory(const char* program_path) {
    namespace fs = std::filesystem;
    fs::path directory;
    if (program_path != nullptr) directory = fs::path(program_path).parent_path();
    if (directory.empty()) {
        const std::string executable = file_executable_path();
        if (!executable.empty()) directory = fs::path(executable).parent_path();
    }
    return directory.empty() ? std::string(".") : directory.string();
}

void locate_library(const char* program_path) { locate_library_in(program_directory(program_path).c_str()); }

void locate_library_in(const char* directory) {
    const std::filesystem::path place(directory);
    directory_path = directory;
    data_path = (place / DATA_NAME).string();
    index_path = (place / INDEX_NAME).string();
    temp_data_path = (place / TEMP_DATA_NAME).string();
    temp_index_path = (place / TEMP_INDEX_NAME).string();
    index_known = false;
    index_holds_more = false;
    file_record_count = 0;
}

const char* library_directory() { return directory_path.c_str(); }

void keep_library_view(LibraryView* view) {
    view->directory = directory_path;
    std::copy(pattern_table, pattern_table + PATTERN_CAPACITY, view->table);
    view->count = pattern_count;
    std::copy(file_records, file_records + PATTERN_CAPACITY, view->records);
    view->record_count = file_record_count;
    view->known = index_known;
    view->holds_more = index_holds_more;
    view->damaged = library_damaged;
}

void restore_library_view(const LibraryView& view) {
    if (view.directory != directory_path) locate_library_in(view.directory.c_str());
    std::copy(view.table, view.table + PATTERN_CAPACITY, pattern_table);
    pattern_count = view.count;
    std::copy(view.records, view.records + PATTERN_CAPACITY, file_records);
    file_record_count = view.record_count;
    index_known = view.known;
    index_holds_more = view.holds_more;
    library_damaged = view.damaged;
}

bool read_image(PatternEntry entry) {
    library_error[0] = 0;
    if (entry.length == 0) return true;
    if (entry.length > IMAGE_BUFFER_BYTES) {
        std::snprintf(library_error, sizeof library_error,
                      "OSTRL.DAT: an image of %u bytes is longer than any image", entry.length);
        return false;
    }
    const int fd = file_open_read(data_path.c_str());
    if (fd < 0) {
        fail_with(DATA_NAME, errno);
        return false;
    }
    uint32_t got = 0;
    bool ok = file_read_at(fd, image_buffer, entry.length, entry.offset, &got);
    if (!ok) fail_with(DATA_NAME, errno);
    if (ok && got < entry.length) {
        fail_because("OSTRL.DAT: the file ends inside the image");
        ok = false;
    }
    if (!file_close(fd)) {
        fail_with(DATA_NAME, errno);
        ok = false;
    }
    // Nothing half read is left to be decoded.
    if (!ok) std::memset(image_buffer, 0, IMAGE_BUFFER_BYTES);
    return ok;
}
