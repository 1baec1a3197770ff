// SPDX-License-Identifier: MIT
// The library's index read into memory and judged, with the data file, by
// the one verdict on damage (library_verdict.h): the table holds what the
// program restores exactly, library_error names the rest in one line, and
// library_damaged tells every change to refuse. Every read finishes or
// undoes a change cut short first (library_change.cpp), under the lock when
// it can be had; a read that cannot be made leaves the table as it was.
// Another process may have changed the files since this one last read
// them, so every change, every read of a chosen image and every list to
// choose from reads the index again here. The formats and the protocol are
// described atop library_files.cpp.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "library/file_io.h"
#include "library/image_buffers.h"
#include "library/library_files.h"
#include "library/library_lock.h"
#include "library/library_state.h"
#include "library/library_verdict.h"

using namespace library_state;

namespace {

void put_record(uint8_t* out, const PatternEntry& entry) {
    std::memcpy(out, entry.name, NAME_BYTES);
    out[13] = entry.unused;
    for (int i = 0; i < 4; ++i) out[14 + i] = static_cast<uint8_t>(entry.offset >> (8 * i));
    out[18] = static_cast<uint8_t>(entry.length);
    out[19] = static_cast<uint8_t>(entry.length >> 8);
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

// What the verdict found, gathered into the one line of library_error.
struct Findings {
    const char* shown;
    int left_out;
    uint32_t judged;
    bool no_data;
    int kept_kind[6];    // RUN_OF_255, PAST_PLANE, OVERLAP, GAP, TAIL: how many
    int first_record[6];  // the first record of each kind
    uint64_t gap_bytes;
    uint64_t tail_bytes;
    bool left[PATTERN_CAPACITY];
};

int kept_slot(DamageKind kind) {
    switch (kind) {
        case DamageKind::RUN_OF_255: return 0;
        case DamageKind::PAST_PLANE: return 1;
        case DamageKind::OVERLAP: return 2;
        case DamageKind::GAP: return 3;
        case DamageKind::TAIL: return 4;
        default: return 5;
    }
}

void note_damage(const Damage& damage, void* context) {
    Findings& found = *static_cast<Findings*>(context);
    if (damage.record >= 0 && damage_leaves_record_out(damage.kind)) {
        if (!found.left[damage.record]) ++found.left_out;
        found.left[damage.record] = true;
        if (damage.kind == DamageKind::NO_DATA_FILE) found.no_data = true;
        return;
    }
    const int slot = kept_slot(damage.kind);
    if (found.kept_kind[slot]++ == 0) found.first_record[slot] = damage.record;
    if (damage.kind == DamageKind::GAP) found.gap_bytes += damage.bytes;
    if (damage.kind == DamageKind::TAIL) found.tail_bytes += damage.bytes;
}

// The damage that the table keeps in it, one finding a kind.
void add_kept_findings(const Findings& found, const PatternEntry* records) {
    char text[128];
    const auto name = [&](int slot) {
        const PatternEntry& entry = records[found.first_record[slot]];
        return std::string(entry.name, strnlen(entry.name, NAME_BYTES));
    };
    const auto images = [&](int slot, const char* one, const char* many) {
        if (found.kept_kind[slot] == 0) return;
        if (found.kept_kind[slot] == 1)
            std::snprintf(text, sizeof text, "image \"%s\" %s", name(slot).c_str(), one);
        else
            std::snprintf(text, sizeof text, "%d images %s, the first \"%s\"", found.kept_kind[slot], many,
                          name(slot).c_str());
        add_finding(found.shown, text);
    };
    images(0, "has a run of 255 (at most 254)", "have a run of 255 (at most 254)");
    images(1, "decodes past the plane", "decode past the plane");
    images(2, "shares bytes of OSTRL.DAT with another", "share bytes of OSTRL.DAT with others");
    if (found.kept_kind[3] > 0) {
        std::snprintf(text, sizeof text, "%llu bytes between streams of OSTRL.DAT belong to no image",
                      static_cast<unsigned long long>(found.gap_bytes));
        add_finding(found.shown, text);
    }
    if (found.kept_kind[4] > 0) {
        std::snprintf(text, sizeof text, "%llu bytes behind the last stream of OSTRL.DAT belong to no image",
                      static_cast<unsigned long long>(found.tail_bytes));
        add_finding(found.shown, text);
    }
}

// Reads the index at path into memory and judges it with the data file.
IndexRead read_index(const std::string& path, const char* shown, bool may_be_missing) {
    index_holds_more = false;
    library_damaged = false;
    const int fd = file_open_read(path.c_str());
    if (fd < 0) {
        // Only an index that truly is not there is an empty library: a link
        // to nothing (a drive not mounted) or a file that cannot be opened
        // may hold every image.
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
    }
    if (read) read = file_size(fd, &index_size);
    if (!read) fail_with(shown, errno);
    if (!file_close(fd)) {
        fail_with(shown, errno);
        read = false;
    }
    if (!read) {
        forget_index();
        return IndexRead::FAILED;
    }

    DataFacts data{false, -1, 0};
    data.fd = file_open_read(data_path.c_str());
    if (data.fd < 0 && errno != ENOENT) {
        fail_with(DATA_NAME, errno);
        forget_index();
        return IndexRead::FAILED;
    }
    data.exists = data.fd >= 0;
    static PatternEntry judged[PATTERN_CAPACITY];
    static uint32_t order[PATTERN_CAPACITY];
    for (uint32_t i = 0; i < complete; ++i) judged[i] = get_record(index_bytes + COUNT_BYTES + RECORD_BYTES * i);
    const uint64_t present = index_size < COUNT_BYTES ? 0 : (index_size - COUNT_BYTES) / RECORD_BYTES;
    const IndexFacts facts{has_count, listed, index_size,
                           static_cast<uint32_t>(std::min<uint64_t>(present, listed))};
    static Findings found;
    found = Findings{};
    found.shown = shown;
    found.judged = complete;
    bool damaged = false;
    bool judged_whole = data.fd < 0 || file_size(data.fd, &data.bytes);
    if (judged_whole) judged_whole = judge_library(facts, judged, complete, data, order, note_damage, &found, &damaged);
    if (!judged_whole) fail_with(DATA_NAME, errno);
    if (data.fd >= 0 && !file_close(data.fd) && judged_whole) {
        fail_with(DATA_NAME, errno);
        judged_whole = false;
    }
    if (!judged_whole) {
        forget_index();
        return IndexRead::FAILED;
    }
    int kept = 0;
    for (uint32_t i = 0; i < complete; ++i)
        if (!found.left[i]) new_records[kept++] = judged[i];
    install(new_records, kept);

    char text[128];
    if (found.left_out > 0) {
        const bool one = found.left_out == 1;
        if (found.no_data) {
            std::snprintf(text, sizeof text, "%d of %u images left out (no OSTRL.DAT)", found.left_out, complete);
        } else {
            std::snprintf(text, sizeof text, "%d of %u images %s damaged and %s left out", found.left_out, complete,
                          one ? "is" : "are", one ? "was" : "were");
        }
        add_finding(shown, text);
    }
    if (!has_count) add_finding(shown, "too short to hold a count");
    if (listed > PATTERN_CAPACITY) {
        std::snprintf(text, sizeof text, "lists %u images; only 255 fit", listed);
        add_finding(shown, text);
    }
    if (complete < std::min<uint32_t>(listed, PATTERN_CAPACITY)) {
        std::snprintf(text, sizeof text, "ends after %u of its %u images", complete, listed);
        add_finding(shown, text);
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
    }
    add_kept_findings(found, judged);
    if (leftover_misfits) {
        add_finding(shown, "apso.ndx, left by a change cut short, does not fit OSTRL.DAT");
        damaged = true;
    }
    library_damaged = damaged;
    return damaged ? IndexRead::DAMAGED : IndexRead::SOUND;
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
    const bool repaired = finish_or_undo(&pending, locked);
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

// A read goes on without the lock when it cannot be had at all (not taken by
// another program): it only reads.
bool may_read(const LibraryLock& lock) {
    if (lock.held) return true;
    if (library_in_use) return false;
    library_error[0] = 0;
    return true;
}

}  // namespace

PatternEntry get_record(const uint8_t* in) {
    PatternEntry entry;
    std::memcpy(entry.name, in, NAME_BYTES);
    entry.unused = in[13];
    entry.offset = 0;
    for (int i = 0; i < 4; ++i) entry.offset |= static_cast<uint32_t>(in[14 + i]) << (8 * i);
    entry.length = static_cast<uint16_t>(in[18] | in[19] << 8);
    return entry;
}

namespace library_state {

// The index file of these records into index_bytes; returns its size.
uint32_t encode_index(const PatternEntry* records, int count) {
    index_bytes[0] = static_cast<uint8_t>(count);
    index_bytes[1] = 0;  // at most 255 records
    for (int i = 0; i < count; ++i) put_record(index_bytes + COUNT_BYTES + RECORD_BYTES * i, records[i]);
    return COUNT_BYTES + RECORD_BYTES * static_cast<uint32_t>(count);
}

bool is_sound(const PatternEntry& entry, uint64_t data_size) {
    return entry.length <= IMAGE_BUFFER_BYTES && entry.length % 2 == 0 &&
           static_cast<uint64_t>(entry.offset) + entry.length <= data_size;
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

// Image `chosen` of the caller's table, found again in the library as it
// now stands on disk. The caller holds the lock, or, for a read, has found
// that it cannot be had.
bool read_again_and_find(uint8_t chosen, bool for_change, uint8_t* index, bool locked) {
    const PatternEntry picked = pattern_table[chosen];
    const bool read = for_change ? reload_for_change() : read_again(false, locked) != IndexRead::FAILED;
    return read && find_chosen(picked, index);
}

}  // namespace library_state

bool load_index() {
    library_error[0] = 0;
    const LibraryLock lock;
    if (!may_read(lock)) return false;
    bool pending = false;
    const bool repaired = finish_or_undo(&pending, lock.held);
    const IndexRead read = pending ? read_index(temp_index_path, TEMP_INDEX_NAME, false)
                                   : read_index(index_path, INDEX_NAME, true);
    return repaired && read == IndexRead::SOUND;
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
