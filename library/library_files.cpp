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
// stray bytes behind it survive a change. A rename changes only the index: it writes apso.ndx
// alone and renames it.
//
// So the files on disk always tell how far a change came, and load_index
// (and every change, before it starts) acts on that:
// - apso.dat exists: the renames had not started and the old library
//   stands; apso.ndx is removed first, then apso.dat (in that order, so that
//   being stopped between the two leaves the same case again).
// - only apso.ndx exists and holds exactly 2 + 20 * its count bytes: it is
//   complete and belongs to the data file now in place (or, for a rename, to
//   the unchanged one): it is renamed into place, finishing the change.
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
// Damaged files load what is sound in them: records beyond the 255 the
// table holds, missing from a short file, of odd length, longer than
// image_buffer or lying beyond the end of the data file are left out. Such a
// library, and an index that cannot be read at all, refuses every change,
// since writing a new index would lose what was left out; `ostrl115-lib
// repair` makes a sound library of it.
#include "library/library_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/cells.h"
#include "library/file_io.h"
#include "library/image_buffers.h"
#include "library/library_lock.h"

PatternEntry pattern_table[PATTERN_CAPACITY] = {};
uint8_t pattern_count = 0;
char library_error[256] = {};
bool library_damaged = false;

namespace {

constexpr uint32_t COUNT_BYTES = 2;
constexpr uint32_t RECORD_BYTES = 20;
constexpr uint32_t COPY_PIECE_BYTES = 64000;

constexpr const char* DATA_NAME = "OSTRL.DAT";
constexpr const char* INDEX_NAME = "OSTRL.NDX";
constexpr const char* TEMP_DATA_NAME = "apso.dat";
constexpr const char* TEMP_INDEX_NAME = "apso.ndx";

// Set once by locate_library; until then the current directory.
std::string directory_path = ".";
std::string data_path = DATA_NAME;
std::string index_path = INDEX_NAME;
std::string temp_data_path = TEMP_DATA_NAME;
std::string temp_index_path = TEMP_INDEX_NAME;

// The index's records in the order they stand in the file.
PatternEntry file_records[PATTERN_CAPACITY];
int file_record_count = 0;
// False until an index has been read, and after one could not be: a change
// would then write an index that loses the records not read.
bool index_known = false;
// The index file holds more than its count says: records that a change,
// writing only the counted ones, would drop with their streams.
bool index_holds_more = false;

PatternEntry new_records[PATTERN_CAPACITY];
uint8_t index_bytes[COUNT_BYTES + RECORD_BYTES * PATTERN_CAPACITY];

// The first failure of an operation is its reason; what fails while
// cleaning up after it does not replace it.
void fail_with(const char* shown, int error) {
    if (library_error[0] != 0) return;
    std::snprintf(library_error, sizeof library_error, "%s: %s", shown,
                  error == FILE_NOT_REGULAR ? "not a regular file" : std::strerror(error));
}

void fail_because(const char* reason) {
    if (library_error[0] != 0) return;
    std::snprintf(library_error, sizeof library_error, "%s", reason);
}

void put_record(uint8_t* out, const PatternEntry& entry) {
    std::memcpy(out, entry.name, NAME_BYTES);
    out[13] = entry.unused;
    for (int i = 0; i < 4; ++i) out[14 + i] = static_cast<uint8_t>(entry.offset >> (8 * i));
    out[18] = static_cast<uint8_t>(entry.length);
    out[19] = static_cast<uint8_t>(entry.length >> 8);
}

PatternEntry get_record(const uint8_t* in) {
    PatternEntry entry;
    std::memcpy(entry.name, in, NAME_BYTES);
    entry.unused = in[13];
    entry.offset = 0;
    for (int i = 0; i < 4; ++i) entry.offset |= static_cast<uint32_t>(in[14 + i]) << (8 * i);
    entry.length = static_cast<uint16_t>(in[18] | in[19] << 8);
    return entry;
}

// The index file of these records into index_bytes; returns its size.
uint32_t encode_index(const PatternEntry* records, int count) {
    index_bytes[0] = static_cast<uint8_t>(count);
    index_bytes[1] = 0;  // at most 255 records
    for (int i = 0; i < count; ++i) put_record(index_bytes + COUNT_BYTES + RECORD_BYTES * i, records[i]);
    return COUNT_BYTES + RECORD_BYTES * static_cast<uint32_t>(count);
}

// At most the first 13 bytes of name, NUL-padded.
void set_name(char* field, const char* name) {
    const size_t length = name == nullptr ? 0 : strnlen(name, NAME_BYTES);
    if (length > 0) std::memcpy(field, name, length);
    std::memset(field + length, 0, NAME_BYTES - length);
}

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

bool is_sound(const PatternEntry& entry, uint64_t data_size) {
    return entry.length <= IMAGE_BUFFER_BYTES && entry.length % 2 == 0 &&
           static_cast<uint64_t>(entry.offset) + entry.length <= data_size;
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

bool remove_if_there(const std::string& path, const char* shown) {
    if (file_remove(path.c_str()) || errno == ENOENT) return true;
    fail_with(shown, errno);
    return false;
}

// The count at the start of an index file; -1 when the file is too short to
// have one, -2 (library_error set) when it cannot be read.
int read_count(const std::string& path, const char* shown) {
    const int fd = file_open_read(path.c_str());
    if (fd < 0) {
        fail_with(shown, errno);
        return -2;
    }
    uint8_t count[COUNT_BYTES];
    uint32_t got = 0;
    const bool read = file_read_at(fd, count, COUNT_BYTES, 0, &got);
    if (!read) fail_with(shown, errno);
    const bool closed = file_close(fd);
    if (!closed) fail_with(shown, errno);
    if (!read || !closed) return -2;
    return got < COUNT_BYTES ? -1 : count[0] | count[1] << 8;
}

// The renames of a change reach the disk in their order: the data file's
// before the index's, since an index in place beside the old data file would
// describe streams that are not there.
void sync_directory() { file_sync_directory(directory_path.c_str()); }

// Finishes or undoes a change that was cut short (see the top of the file).
// *index_pending tells that a complete new index could not be renamed into
// place: it, not OSTRL.NDX, describes the data file. Without the lock
// (may_change false) it only finds out which index describes the data file,
// changing nothing: another process may be in the middle of that change.
bool repair(bool* index_pending, bool may_change = true) {
    *index_pending = false;
    bool exists = false;
    uint64_t size = 0;
    if (!file_status(temp_data_path.c_str(), &exists, &size)) {
        fail_with(TEMP_DATA_NAME, errno);
        return false;
    }
    if (exists) {
        if (!may_change) return true;
        if (!remove_if_there(temp_index_path, TEMP_INDEX_NAME)) return false;
        if (!file_remove(temp_data_path.c_str())) {
            fail_with(TEMP_DATA_NAME, errno);
            return false;
        }
        return true;
    }
    if (!file_status(temp_index_path.c_str(), &exists, &size)) {
        fail_with(TEMP_INDEX_NAME, errno);
        return false;
    }
    if (!exists) return true;
    const int count = read_count(temp_index_path, TEMP_INDEX_NAME);
    if (count == -2) return false;
    if (count >= 0 && size == COUNT_BYTES + RECORD_BYTES * static_cast<uint64_t>(count)) {
        if (!may_change) {
            *index_pending = true;
            return true;
        }
        if (file_rename(temp_index_path.c_str(), index_path.c_str())) {
            sync_directory();
            return true;
        }
        fail_with(INDEX_NAME, errno);
        *index_pending = true;
        return false;
    }
    if (!may_change || file_remove(temp_index_path.c_str())) return true;
    fail_with(TEMP_INDEX_NAME, errno);
    return false;
}

// One finding of load_index about the index file `shown`, added to
// library_error: "FILE: finding; finding".
void add_finding(const char* shown, const char* text) {
    const size_t used = std::strlen(library_error);
    if (used == 0)
        std::snprintf(library_error, sizeof library_error, "%s: %s", shown, text);
    else
        std::snprintf(library_error + used, sizeof library_error - used, "; %s", text);
}

// What read_index found.
enum class IndexRead {
    SOUND,
    DAMAGED,  // the sound records are in memory; library_error lists the rest
    FAILED,   // the files could not be read: nothing in memory is to be trusted
};

void forget_index() {
    file_record_count = 0;
    pattern_count = 0;
    index_known = false;
}

// Reads the index at path into memory.
IndexRead read_index(const std::string& path, const char* shown, bool may_be_missing) {
    index_holds_more = false;
    library_damaged = false;
    const int fd = file_open_read(path.c_str());
    if (fd < 0) {
        if (errno == ENOENT && may_be_missing) {
            install(file_records, 0);
            return IndexRead::SOUND;
        }
        fail_with(shown, errno);
        forget_index();
        return IndexRead::FAILED;
    }
    uint32_t got = 0;
    bool read = file_read_at(fd, index_bytes, COUNT_BYTES, 0, &got);
    const bool has_count = got == COUNT_BYTES;
    uint32_t listed = 0;
    uint32_t complete = 0;
    uint64_t index_size = 0;
    if (read && has_count) {
        listed = index_bytes[0] | index_bytes[1] << 8;
        const uint32_t wanted = std::min<uint32_t>(listed, PATTERN_CAPACITY);
        read = file_read_at(fd, index_bytes + COUNT_BYTES, wanted * RECORD_BYTES, COUNT_BYTES, &got);
        complete = got / RECORD_BYTES;
        if (read) read = file_size(fd, &index_size);
    }
    if (!read) fail_with(shown, errno);
    if (!file_close(fd)) {
        fail_with(shown, errno);
        read = false;
    }
    if (!read) {
        forget_index();
        return IndexRead::FAILED;
    }

    bool data_exists = false;
    uint64_t data_size = 0;
    bool whole = true;
    if (!file_status(data_path.c_str(), &data_exists, &data_size)) {
        // The records cannot be checked against it; reading them will tell.
        fail_with(DATA_NAME, errno);
        data_size = UINT64_MAX;
        whole = false;
    }
    int kept = 0;
    int damaged = 0;
    for (uint32_t i = 0; i < complete; ++i) {
        const PatternEntry entry = get_record(index_bytes + COUNT_BYTES + RECORD_BYTES * i);
        if (is_sound(entry, data_size))
            new_records[kept++] = entry;
        else
            ++damaged;
    }
    install(new_records, kept);
    if (!whole) return IndexRead::FAILED;

    char text[128];
    if (damaged > 0) {
        const bool one = damaged == 1;
        if (!data_exists) {
            std::snprintf(text, sizeof text, "%d of %u images left out (no OSTRL.DAT)", damaged, complete);
        } else {
            std::snprintf(text, sizeof text, "%d of %u images %s damaged and %s left out", damaged,
                          complete, one ? "is" : "are", one ? "was" : "were");
        }
        add_finding(shown, text);
        whole = false;
    }
    if (!has_count) {
        add_finding(shown, "too short to hold a count");
        whole = false;
    }
    if (listed > PATTERN_CAPACITY) {
        std::snprintf(text, sizeof text, "lists %u images; only 255 fit", listed);
        add_finding(shown, text);
        whole = false;
    }
    if (complete < std::min<uint32_t>(listed, PATTERN_CAPACITY)) {
        std::snprintf(text, sizeof text, "ends after %u of its %u images", complete, listed);
        add_finding(shown, text);
        whole = false;
    }
    const uint64_t counted_size = COUNT_BYTES + RECORD_BYTES * static_cast<uint64_t>(listed);
    if (has_count && index_size > counted_size) {
        // Another program's records behind a count too small: the data they
        // point at is not this program's to drop.
        std::snprintf(text, sizeof text, "holds %llu bytes behind the %u %s it counts",
                      static_cast<unsigned long long>(index_size - counted_size), listed,
                      listed == 1 ? "image" : "images");
        add_finding(shown, text);
        index_holds_more = true;
        whole = false;
    }
    library_damaged = !whole;
    return whole ? IndexRead::SOUND : IndexRead::DAMAGED;
}

// The library in memory as it was before read_again, put back when the
// files could not be read again: nothing is known to have changed then.
LibraryView remembered;

void remember_library() { keep_library_view(&remembered); }
void put_library_back() { restore_library_view(remembered); }

// Another process may have changed the files since this one last read them,
// so every change, every read of a chosen image and every list to choose
// from starts here, under the lock: a change cut short is finished or undone
// and the index read afresh. FAILED (for a change, also when a change cut
// short could not be dealt with) leaves the table as it was, since nothing
// is known to have changed; library_error says why, or lists the damage.
// Without the lock (`locked` false, never for a change) nothing is finished
// or undone.
IndexRead read_again(bool for_change, bool locked = true) {
    library_error[0] = 0;
    remember_library();
    bool pending = false;
    const bool repaired = repair(&pending, locked);
    if (for_change && !repaired) {
        put_library_back();
        return IndexRead::FAILED;
    }
    const IndexRead read = pending ? read_index(temp_index_path, TEMP_INDEX_NAME, false)
                                   : read_index(index_path, INDEX_NAME, true);
    if (read == IndexRead::FAILED) {
        put_library_back();
        return read;
    }
    // Nobody changed the files: the table stays as this program made it, in
    // its order (a rename does not sort it again, and the next change writes
    // that order, as the DOS program did).
    if (remembered.known && remembered.record_count == file_record_count &&
        std::memcmp(remembered.records, file_records, sizeof(PatternEntry) * file_record_count) == 0)
        put_library_back();
    return read;
}

// A change goes on only from a table that holds everything the index does:
// one written around a damaged record would drop it (and its bytes) or guess
// where they end, so a damaged library refuses every change, with the damage
// in library_error, until it is repaired.
bool reload_for_change() {
    const IndexRead read = read_again(true);
    if (read != IndexRead::SOUND) return false;
    library_error[0] = 0;
    return true;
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

// Image `chosen` of the caller's table, found again in the library as it
// now stands on disk. The caller holds the lock, or, for a read, has found
// that it cannot be had.
bool read_again_and_find(uint8_t chosen, bool for_change, uint8_t* index, bool locked = true) {
    const PatternEntry picked = pattern_table[chosen];
    const bool read = for_change ? reload_for_change() : read_again(false, locked) != IndexRead::FAILED;
    return read && find_chosen(picked, index);
}

bool check_stream(uint16_t length) {
    if (length <= IMAGE_BUFFER_BYTES && length % 2 == 0) return true;
    std::snprintf(library_error, sizeof library_error, "A stream of %u bytes is not an image", length);
    return false;
}

// A part of the old data file that the new one keeps.
struct Kept {
    uint32_t offset;
    uint32_t length;
};

// Writes index_bytes to the file at path, synced.
bool write_index_file(const std::string& path, uint32_t bytes) {
    const int fd = file_create(path.c_str());
    if (fd < 0) {
        fail_with(INDEX_NAME, errno);
        return false;
    }
    bool ok = file_write_all(fd, index_bytes, bytes) && file_sync(fd);
    if (!ok) fail_with(INDEX_NAME, errno);
    if (!file_close(fd)) {
        fail_with(INDEX_NAME, errno);
        ok = false;
    }
    return ok;
}

bool copy_kept(int from, int to, const Kept& kept) {
    uint8_t* const buffer = reinterpret_cast<uint8_t*>(A_ALIVE);
    uint32_t done = 0;
    while (done < kept.length) {
        const uint32_t piece = std::min(kept.length - done, COPY_PIECE_BYTES);
        uint32_t got = 0;
        if (!file_read_at(from, buffer, piece, kept.offset + done, &got)) {
            fail_with(DATA_NAME, errno);
            return false;
        }
        if (got < piece) {
            fail_because("OSTRL.DAT: shorter than its index says");
            return false;
        }
        if (!file_write_all(to, buffer, piece)) {
            fail_with(DATA_NAME, errno);
            return false;
        }
        done += piece;
    }
    return true;
}

// The new data file: the kept parts of the data file at source (the old one,
// or the starter library's), then tail.
bool write_data_file(const std::string& source, const Kept* kept, int kept_count, const uint8_t* tail,
                     uint16_t tail_length) {
    uint32_t needed = 0;
    for (int i = 0; i < kept_count; ++i) needed += kept[i].length;
    int from = -1;
    if (needed > 0) {
        if (A_ALIVE == nullptr) {
            fail_because("The library has no copy buffer");
            return false;
        }
        from = file_open_read(source.c_str());
        if (from < 0) {
            fail_with(DATA_NAME, errno);
            return false;
        }
    }
    const int to = file_create(temp_data_path.c_str());
    bool ok = to >= 0;
    if (!ok) fail_with(DATA_NAME, errno);
    for (int i = 0; ok && i < kept_count; ++i) ok = copy_kept(from, to, kept[i]);
    if (ok && tail_length > 0 && !file_write_all(to, tail, tail_length)) {
        fail_with(DATA_NAME, errno);
        ok = false;
    }
    if (ok && !file_sync(to)) {
        fail_with(DATA_NAME, errno);
        ok = false;
    }
    if (to >= 0 && !file_close(to)) {
        fail_with(DATA_NAME, errno);
        ok = false;
    }
    if (from >= 0 && !file_close(from)) {
        fail_with(DATA_NAME, errno);
        ok = false;
    }
    return ok;
}

// The temporary files of a change that did not happen; apso.ndx first, so
// that a stop in between leaves apso.dat, which still says "undo".
void abandon_change() {
    if (remove_if_there(temp_index_path, TEMP_INDEX_NAME))
        remove_if_there(temp_data_path, TEMP_DATA_NAME);
}

// Replaces both files: the new data file as write_data_file makes it, the
// new index holding these records in this order.
bool change_library(const std::string& source, const Kept* kept, int kept_count, const uint8_t* tail,
                    uint16_t tail_length, const PatternEntry* records, int record_count) {
    const uint32_t index_size = encode_index(records, record_count);
    if (!write_data_file(source, kept, kept_count, tail, tail_length) ||
        !write_index_file(temp_index_path, index_size)) {
        abandon_change();
        return false;
    }
    if (!file_rename(temp_data_path.c_str(), data_path.c_str())) {
        fail_with(DATA_NAME, errno);
        abandon_change();
        return false;
    }
    // The change has happened: from here on it can only be finished.
    sync_directory();
    bool finished = file_rename(temp_index_path.c_str(), index_path.c_str());
    if (!finished) {
        const int error = errno;
        finished = write_index_file(index_path, index_size);
        if (finished) {
            // Holds the same bytes now; one left behind is renamed over
            // them at the next load, harmlessly.
            file_remove(temp_index_path.c_str());
        } else {
            library_error[0] = 0;
            fail_with(INDEX_NAME, error);
        }
    }
    sync_directory();
    install(records, record_count);
    return finished;
}

// The records of the table without image index, in table order, with the
// streams behind it moved down over its place.
int records_without(uint8_t index, uint32_t new_data_size) {
    const PatternEntry gone = pattern_table[index];
    const uint32_t end = gone.offset + gone.length;
    int count = 0;
    for (int i = 0; i < pattern_count; ++i) {
        if (i == index) continue;
        PatternEntry entry = pattern_table[i];
        if (entry.offset >= end) entry.offset -= gone.length;
        // Only a record that shared the stream's bytes can fail this.
        if (is_sound(entry, new_data_size)) new_records[count++] = entry;
    }
    return count;
}

}  // namespace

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

namespace {

// A read goes on without the lock when it cannot be had at all (not taken by
// another program): it only reads.
bool may_read(const LibraryLock& lock) {
    if (lock.held) return true;
    if (library_in_use) return false;
    library_error[0] = 0;
    return true;
}

}  // namespace

bool load_index() {
    library_error[0] = 0;
    const LibraryLock lock;
    if (!may_read(lock)) return false;
    bool pending = false;
    const bool repaired = repair(&pending, lock.held);
    const IndexRead read = pending ? read_index(temp_index_path, TEMP_INDEX_NAME, false)
                                   : read_index(index_path, INDEX_NAME, true);
    return repaired && read == IndexRead::SOUND;
}

bool append_image(const char* name, uint16_t length) {
    library_error[0] = 0;
    const LibraryLock lock;
    if (!lock.held || !reload_for_change()) return false;
    if (file_record_count >= PATTERN_CAPACITY) {
        fail_because("The library is full: 255 images");
        return false;
    }
    if (!check_stream(length)) return false;
    const uint32_t end = data_end();
    std::copy(file_records, file_records + file_record_count, new_records);
    PatternEntry& added = new_records[file_record_count];
    set_name(added.name, name);
    added.unused = 0;
    added.offset = end;
    added.length = length;
    const Kept kept[] = {{0, end}};
    return change_library(data_path, kept, 1, image_buffer, length, new_records, file_record_count + 1);
}

bool replace_image(uint8_t chosen, const char* name, uint16_t length) {
    library_error[0] = 0;
    if (!check_index(chosen) || !check_stream(length)) return false;
    const LibraryLock lock;
    uint8_t index = 0;
    if (!lock.held || !read_again_and_find(chosen, true, &index)) return false;
    const PatternEntry gone = pattern_table[index];
    const uint32_t end = data_end();
    const uint32_t gone_end = gone.offset + gone.length;
    const uint32_t kept_size = end - gone.length;
    const int count = records_without(index, kept_size);
    PatternEntry& added = new_records[count];
    set_name(added.name, name);
    added.unused = 0;
    added.offset = kept_size;
    added.length = length;
    const Kept kept[] = {{0, gone.offset}, {gone_end, end - gone_end}};
    return change_library(data_path, kept, 2, image_buffer, length, new_records, count + 1);
}

bool delete_image(uint8_t chosen) {
    library_error[0] = 0;
    if (!check_index(chosen)) return false;
    const LibraryLock lock;
    uint8_t index = 0;
    if (!lock.held || !read_again_and_find(chosen, true, &index)) return false;
    const PatternEntry gone = pattern_table[index];
    const uint32_t end = data_end();
    const uint32_t gone_end = gone.offset + gone.length;
    const int count = records_without(index, end - gone.length);
    const Kept kept[] = {{0, gone.offset}, {gone_end, end - gone_end}};
    return change_library(data_path, kept, 2, nullptr, 0, new_records, count);
}

bool rename_image(uint8_t chosen, const char* name) {
    library_error[0] = 0;
    if (!check_index(chosen)) return false;
    const LibraryLock lock;
    uint8_t index = 0;
    if (!lock.held || !read_again_and_find(chosen, true, &index)) return false;
    PatternEntry renamed = pattern_table[index];
    set_name(renamed.name, name);
    // The image's record in the file: the same 20 bytes, else (as the DOS
    // program found it) the first one at its stream's offset.
    int in_file = 0;
    while (in_file < file_record_count &&
           std::memcmp(&file_records[in_file], &pattern_table[index], sizeof(PatternEntry)) != 0)
        ++in_file;
    if (in_file == file_record_count) {
        in_file = 0;
        while (in_file < file_record_count && file_records[in_file].offset != renamed.offset) ++in_file;
    }
    if (in_file == file_record_count) {
        fail_because("OSTRL.NDX: the image is not in the file");
        return false;
    }
    std::copy(file_records, file_records + file_record_count, new_records);
    new_records[in_file] = renamed;
    const uint32_t index_size = encode_index(new_records, file_record_count);
    if (!write_index_file(temp_index_path, index_size)) {
        remove_if_there(temp_index_path, TEMP_INDEX_NAME);
        return false;
    }
    if (!file_rename(temp_index_path.c_str(), index_path.c_str())) {
        fail_with(INDEX_NAME, errno);
        remove_if_there(temp_index_path, TEMP_INDEX_NAME);
        return false;
    }
    sync_directory();
    file_records[in_file] = renamed;
    pattern_table[index] = renamed;
    return true;
}

LibraryReread reread_library() {
    const LibraryLock lock;
    if (!may_read(lock)) return LibraryReread::KEPT;
    switch (read_again(false, lock.held)) {
        case IndexRead::SOUND: return LibraryReread::FRESH;
        case IndexRead::DAMAGED: return LibraryReread::DAMAGED;
        case IndexRead::FAILED: break;
    }
    return LibraryReread::KEPT;
}

bool read_chosen_image(uint8_t chosen, PatternEntry* entry) {
    library_error[0] = 0;
    if (!check_index(chosen)) return false;
    const LibraryLock lock;
    uint8_t index = 0;
    if (!may_read(lock) || !read_again_and_find(chosen, false, &index, lock.held)) return false;
    *entry = pattern_table[index];
    return read_image(*entry);
}

bool read_image_in_turn(uint8_t position, PatternEntry* entry) {
    library_error[0] = 0;
    const LibraryLock lock;
    if (!lock.held || read_again(false) == IndexRead::FAILED || pattern_count == 0) return false;
    *entry = pattern_table[position % pattern_count];
    return read_image(*entry);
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

bool rewrite_library(const PatternEntry* records, int count) {
    library_error[0] = 0;
    if (count < 0 || count > PATTERN_CAPACITY) {
        fail_because("The library is full: 255 images");
        return false;
    }
    const LibraryLock lock;
    if (!lock.held) return false;
    bool pending = false;
    if (!repair(&pending)) return false;
    static Kept kept[PATTERN_CAPACITY];
    uint32_t end = 0;
    for (int i = 0; i < count; ++i) {
        kept[i] = {records[i].offset, records[i].length};
        new_records[i] = records[i];
        new_records[i].offset = end;
        end += records[i].length;
    }
    return change_library(data_path, kept, count, nullptr, 0, new_records, count);
}

bool copy_library_from(const char* starter_directory) {
    library_error[0] = 0;
    const LibraryLock lock;
    if (!lock.held) return false;
    bool pending = false;
    if (!repair(&pending)) return false;
    for (const std::string* path : {&index_path, &data_path}) {
        bool exists = false;
        uint64_t size = 0;
        if (!file_status(path->c_str(), &exists, &size)) {
            fail_with(path == &index_path ? INDEX_NAME : DATA_NAME, errno);
            return false;
        }
        if (exists) return true;
    }

    // The starter library must be sound as a whole: a copy of part of it
    // would look like a library that its user had changed.
    const std::filesystem::path starter(starter_directory);
    const std::string starter_index = (starter / INDEX_NAME).string();
    const std::string starter_data = (starter / DATA_NAME).string();
    const int fd = file_open_read(starter_index.c_str());
    if (fd < 0) {
        fail_with(starter_index.c_str(), errno);
        return false;
    }
    uint32_t got = 0;
    uint64_t index_size = 0;
    bool read = file_read_at(fd, index_bytes, sizeof index_bytes, 0, &got) && file_size(fd, &index_size);
    if (!read) fail_with(starter_index.c_str(), errno);
    if (!file_close(fd)) {
        fail_with(starter_index.c_str(), errno);
        read = false;
    }
    bool data_exists = false;
    uint64_t data_size = 0;
    if (read && !file_status(starter_data.c_str(), &data_exists, &data_size)) {
        fail_with(starter_data.c_str(), errno);
        read = false;
    }
    if (!read) return false;
    const uint32_t count = got < COUNT_BYTES ? 0 : index_bytes[0] | index_bytes[1] << 8;
    bool sound = got >= COUNT_BYTES && count <= PATTERN_CAPACITY && data_exists &&
                 index_size == COUNT_BYTES + RECORD_BYTES * static_cast<uint64_t>(count);
    uint32_t end = 0;
    for (uint32_t i = 0; sound && i < count; ++i) {
        new_records[i] = get_record(index_bytes + COUNT_BYTES + RECORD_BYTES * i);
        sound = is_sound(new_records[i], data_size);
        end = std::max(end, new_records[i].offset + new_records[i].length);
    }
    if (!sound) {
        std::snprintf(library_error, sizeof library_error, "the starter library in %s is damaged", starter_directory);
        return false;
    }
    const Kept kept[] = {{0, end}};
    return change_library(starter_data, kept, 1, nullptr, 0, new_records, static_cast<int>(count));
}
