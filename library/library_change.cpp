// SPDX-License-Identifier: MIT
// Every change of the library, made so that no failure and no kill at any
// instant loses or damages it: the new data file and index written whole as
// apso.dat and apso.ndx in the library's directory, synced, and renamed into
// place in that order, the directory synced between and after; and the
// finishing or undoing of a change that was cut short, as the files on disk
// tell how far it came. The protocol is described atop library_files.cpp.
// Each change holds the lock, reads the index again (library_index.cpp),
// finds the caller's image in it again, and goes on only when the library is
// sound.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/cells.h"
#include "library/file_io.h"
#include "library/image_buffers.h"
#include "library/library_files.h"
#include "library/library_lock.h"
#include "library/library_state.h"
#include "library/library_verdict.h"

using namespace library_state;

namespace library_state {

// Set by finish_or_undo: a complete apso.ndx stands beside a data file that
// it does not describe; read_index reports it as damage.
bool leftover_misfits = false;


}  // namespace library_state

namespace {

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

// Whether the complete apso.ndx of `count` records describes the data file.
bool leftover_fits(int count, bool* fits) {
    *fits = false;
    if (count > PATTERN_CAPACITY) return true;
    const int fd = file_open_read(temp_index_path.c_str());
    if (fd < 0) {
        fail_with(TEMP_INDEX_NAME, errno);
        return false;
    }
    uint32_t got = 0;
    const uint32_t bytes = COUNT_BYTES + RECORD_BYTES * static_cast<uint32_t>(count);
    bool read = file_read_at(fd, index_bytes, bytes, 0, &got);
    if (!read) fail_with(TEMP_INDEX_NAME, errno);
    if (!file_close(fd)) {
        fail_with(TEMP_INDEX_NAME, errno);
        read = false;
    }
    if (!read) return false;
    if (got < bytes) return true;
    static PatternEntry records[PATTERN_CAPACITY];
    for (int i = 0; i < count; ++i) records[i] = get_record(index_bytes + COUNT_BYTES + RECORD_BYTES * i);
    bool data_exists = false;
    uint64_t data_size = 0;
    if (!file_status(data_path.c_str(), &data_exists, &data_size)) {
        fail_with(DATA_NAME, errno);
        return false;
    }
    *fits = leftover_index_fits(records, static_cast<uint32_t>(count), data_exists, data_size);
    return true;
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
    const uint8_t* bytes = nullptr;  // not null: these bytes instead of the old file's
};

// Writes index_bytes to the file at path, synced.
bool write_index_file(const std::string& path, uint32_t bytes) {
    const int fd = file_create(path.c_str());
    if (fd < 0) {
        fail_with(path == temp_index_path ? TEMP_INDEX_NAME : INDEX_NAME, errno);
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
    for (int i = 0; i < kept_count; ++i)
        if (kept[i].bytes == nullptr) needed += kept[i].length;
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
    // The file that could not be made is the one named.
    if (!ok) fail_with(TEMP_DATA_NAME, errno);
    for (int i = 0; ok && i < kept_count; ++i) {
        if (kept[i].bytes == nullptr) {
            ok = copy_kept(from, to, kept[i]);
        } else if (!file_write_all(to, kept[i].bytes, kept[i].length)) {
            fail_with(DATA_NAME, errno);
            ok = false;
        }
    }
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

namespace library_state {

// Finishes or undoes a change that was cut short (see the top of the file).
// *index_pending tells that a complete new index could not be renamed into
// place: it, not OSTRL.NDX, describes the data file. Without the lock
// (may_change false) it only finds out which index describes the data file,
// changing nothing: another process may be in the middle of that change.
bool finish_or_undo(bool* index_pending, bool may_change) {
    *index_pending = false;
    leftover_misfits = false;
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
        // Complete, but put in place only when it describes the data file
        // beside it: a stray one (another program's, or written by hand)
        // would cost every image. It is then damage, and both files stay.
        bool fits = false;
        if (!leftover_fits(count, &fits)) return false;
        if (!fits) {
            leftover_misfits = true;
            return true;
        }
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

}  // namespace library_state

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

bool rewrite_library(const PatternEntry* records, int count, const uint8_t* const* streams) {
    library_error[0] = 0;
    if (count < 0 || count > PATTERN_CAPACITY) {
        fail_because("The library is full: 255 images");
        return false;
    }
    const LibraryLock lock;
    if (!lock.held) return false;
    bool pending = false;
    if (!finish_or_undo(&pending)) return false;
    static Kept kept[PATTERN_CAPACITY];
    uint32_t end = 0;
    for (int i = 0; i < count; ++i) {
        kept[i] = {records[i].offset, records[i].length, streams == nullptr ? nullptr : streams[i]};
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
    if (!finish_or_undo(&pending)) return false;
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
    if (sound) {
        // Judged as every library is, its streams read.
        const int data_fd = file_open_read(starter_data.c_str());
        if (data_fd < 0) {
            fail_with(starter_data.c_str(), errno);
            return false;
        }
        static uint32_t order[PATTERN_CAPACITY];
        const IndexFacts facts{true, count, index_size, count};
        const DataFacts data{true, data_fd, data_size};
        bool damaged = false;
        const bool judged =
            judge_library(facts, new_records, count, data, order, [](const Damage&, void*) {}, nullptr, &damaged);
        const int error = errno;
        file_close(data_fd);
        if (!judged) {
            fail_with(starter_data.c_str(), error);
            return false;
        }
        sound = !damaged;
    }
    if (!sound) {
        std::snprintf(library_error, sizeof library_error, "the starter library in %s is damaged", starter_directory);
        return false;
    }
    const Kept kept[] = {{0, end}};
    return change_library(starter_data, kept, 1, nullptr, 0, new_records, static_cast<int>(count));
}
