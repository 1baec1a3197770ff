// SPDX-License-Identifier: MIT
#include "tools/library_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "library/file_io.h"
#include "library/image_buffers.h"
#include "library/library_files.h"
#include "library/library_verdict.h"
#include "library/packing.h"
#include "tools/tool_support.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t COUNT_BYTES = 2;
constexpr uint32_t RECORD_BYTES = 20;

struct Record {
    int number;  // from 1, in file order
    std::string name;
    uint32_t offset;
    uint16_t length;
    uint64_t end() const { return static_cast<uint64_t>(offset) + length; }
};

std::string reason_of(int error) {
    if (error == FILE_NOT_REGULAR) return "is not a regular file";
    if (error == FILE_LINK_TO_NOTHING) return "a link to nothing";
    return std::strerror(error);
}

std::string label(const Record& record) {
    return "OSTRL.NDX record " + std::to_string(record.number) + " \"" + shown_name(record.name) + "\"";
}

Record parse_record(const uint8_t* bytes, int number) {
    const char* name = reinterpret_cast<const char*>(bytes);
    Record record{number, std::string(name, strnlen(name, NAME_BYTES)), 0, 0};
    for (int i = 0; i < 4; ++i) record.offset |= static_cast<uint32_t>(bytes[14 + i]) << (8 * i);
    record.length = static_cast<uint16_t>(bytes[18] | bytes[19] << 8);
    return record;
}

// Where a temporary file of a change cut short stands, what the next use
// of the library does with it (library/library_files.cpp acts on the same).
enum class Leftover { NONE, UNDONE, INDEX_IN_PLACE, INDEX_MISFITS, INDEX_REMOVED, UNREADABLE };

std::vector<PatternEntry> entries_of(const std::vector<uint8_t>& index, uint32_t count) {
    std::vector<PatternEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* bytes = index.data() + COUNT_BYTES + RECORD_BYTES * i;
        std::memcpy(entries[i].name, bytes, NAME_BYTES);
        entries[i].unused = bytes[13];
        entries[i].offset = 0;
        for (int k = 0; k < 4; ++k) entries[i].offset |= static_cast<uint32_t>(bytes[14 + k]) << (8 * k);
        entries[i].length = static_cast<uint16_t>(bytes[18] | bytes[19] << 8);
    }
    return entries;
}

Leftover leftover_in(const fs::path& directory, bool data_exists, uint64_t data_bytes, std::string& unread) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(directory / "apso.dat", error))) return Leftover::UNDONE;
    if (!fs::exists(fs::symlink_status(directory / "apso.ndx", error))) return Leftover::NONE;
    std::vector<uint8_t> index;
    if (!read_library_file(directory / "apso.ndx", "apso.ndx", index, unread)) return Leftover::UNREADABLE;
    if (index.size() < COUNT_BYTES) return Leftover::INDEX_REMOVED;
    const uint32_t count = index[0] | index[1] << 8;
    if (index.size() != COUNT_BYTES + RECORD_BYTES * static_cast<uint64_t>(count)) return Leftover::INDEX_REMOVED;
    if (count > PATTERN_CAPACITY) return Leftover::INDEX_MISFITS;
    const std::vector<PatternEntry> entries = entries_of(index, count);
    return leftover_index_fits(entries.data(), count, data_exists, data_bytes) ? Leftover::INDEX_IN_PLACE
                                                                              : Leftover::INDEX_MISFITS;
}

// The verdict's findings, in the words of the check.
struct Wording {
    const std::vector<Record>* records;
    uint64_t data_bytes;
    std::vector<std::string>* findings;
};

void word_damage(const Damage& damage, void* context) {
    const Wording& wording = *static_cast<Wording*>(context);
    std::vector<std::string>& findings = *wording.findings;
    const auto at = [&](int number) -> const Record& { return (*wording.records)[static_cast<size_t>(number)]; };
    const std::string n = std::to_string(damage.bytes);
    switch (damage.kind) {
    case DamageKind::NO_COUNT:
        findings.push_back("OSTRL.NDX: " + n + " bytes, too short to hold a count");
        break;
    case DamageKind::COUNT_ABOVE_CAPACITY:
        findings.push_back("OSTRL.NDX: its count of " + n + " images is more than the " +
                           std::to_string(PATTERN_CAPACITY) + " a library holds");
        break;
    case DamageKind::RECORDS_MISSING:
    case DamageKind::BYTES_BEHIND_COUNT:
        break;  // the index's size against its count: said once, below
    case DamageKind::ODD_LENGTH:
        findings.push_back(label(at(damage.record)) + ": odd length " + n + " (streams are byte pairs)");
        break;
    case DamageKind::TOO_LONG:
        findings.push_back(label(at(damage.record)) + ": length " + n + " is more than the " +
                           std::to_string(IMAGE_BUFFER_BYTES) + " bytes of any image");
        break;
    case DamageKind::NO_DATA_FILE:
        findings.push_back(label(at(damage.record)) + ": its stream lies in OSTRL.DAT, which is not there");
        break;
    case DamageKind::BEYOND_DATA: {
        const Record& record = at(damage.record);
        findings.push_back(label(record) + ": its stream at offset " + std::to_string(record.offset) + " of " +
                           std::to_string(record.length) + " bytes lies beyond the end of OSTRL.DAT (" +
                           std::to_string(wording.data_bytes) + " bytes)");
        break;
    }
    case DamageKind::RUN_OF_255:
        findings.push_back(label(at(damage.record)) + ": " + n + (damage.bytes == 1 ? " pair has" : " pairs have") +
                           " count 255 (at most 254), the first is pair " + std::to_string(damage.at));
        break;
    case DamageKind::PAST_PLANE:
        findings.push_back(label(at(damage.record)) + ": the stream decodes past the plane: its pairs cover " + n +
                           " bytes of the plane's " + std::to_string(PLANE_BYTES));
        break;
    case DamageKind::OVERLAP:
        findings.push_back(label(at(damage.other)) + " and " + label(at(damage.record)) +
                           " overlap in OSTRL.DAT from offset " + std::to_string(damage.at) + " to " +
                           std::to_string(damage.at + damage.bytes));
        break;
    case DamageKind::GAP:
        findings.push_back("OSTRL.DAT: a gap of " + n + " bytes at offset " + std::to_string(damage.at) +
                           " belongs to no image");
        break;
    case DamageKind::TAIL:
        findings.push_back("OSTRL.DAT: " + n + " bytes behind the last stream belong to no image");
        break;
    }
}

}  // namespace

std::vector<std::string> stream_faults(const std::vector<uint8_t>& stream) {
    std::vector<std::string> faults;
    const StreamShape shape = stream_shape(stream.data(), static_cast<uint32_t>(stream.size()));
    if (shape.runs_of_255 > 0)
        faults.push_back(std::to_string(shape.runs_of_255) + (shape.runs_of_255 == 1 ? " pair has" : " pairs have") +
                         " count 255 (at most 254), the first is pair " + std::to_string(shape.first_run_of_255));
    if (shape.past_plane)
        faults.push_back("the stream decodes past the plane: its pairs cover " + std::to_string(shape.covered) +
                         " bytes of the plane's " + std::to_string(PLANE_BYTES));
    return faults;
}

// The whole file, or a finding naming it: what stands there that is not a
// regular file, or why it cannot be read. Read with POSIX calls, so that no
// device or pipe is waited on and no error is thrown.
bool is_library_file(const fs::path& path, const char* shown, std::string& finding) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
        finding = std::string(shown) + ": is a directory, not a file";
        return false;
    }
    if (!fs::exists(status) && fs::is_symlink(fs::symlink_status(path, error))) {
        finding = std::string(shown) + ": a link to nothing";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        finding = std::string(shown) + ": is not a regular file";
        return false;
    }
    return true;
}

bool read_library_file(const fs::path& path, const char* shown, std::vector<uint8_t>& out, std::string& finding) {
    out.clear();
    if (!is_library_file(path, shown, finding)) return false;
#ifdef _WIN32
    // Windows' wide path; the C library's descriptor, in binary mode.
    const int fd = ::_wopen(path.c_str(), O_RDONLY | O_BINARY);
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
    bool read = fd >= 0;
    uint8_t piece[65536];
    while (read) {
        const auto got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            read = got == 0;
            break;
        }
        out.insert(out.end(), piece, piece + got);
    }
    if (!read) finding = std::string(shown) + ": cannot be read: " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return read;
}

LibraryCheck check_library_files(const fs::path& directory) {
    LibraryCheck check;
    std::vector<std::string>& findings = check.findings;
    std::error_code error;
    // A directory that cannot be searched hides whatever library it holds
    // (one that can be searched but not listed still gives its files).
#ifdef _WIN32
    if (::_waccess(directory.c_str(), 0) != 0) {
#else
    if (::access(directory.c_str(), X_OK) != 0) {
#endif
        check.unreadable = directory.string() + ": " + std::strerror(errno);
        return check;
    }

    // The data file is read a stream at a time: it may be of any size.
    const fs::path data_path = directory / "OSTRL.DAT";
    check.data_exists = fs::exists(fs::symlink_status(data_path, error));
    int data_fd = -1;
    if (check.data_exists) {
        if (!is_library_file(data_path, "OSTRL.DAT", check.unreadable)) return check;
        data_fd = file_open_read(data_path.string().c_str());
        uint64_t bytes = 0;
        if (data_fd < 0 || !file_size(data_fd, &bytes)) {
            check.unreadable = std::string("OSTRL.DAT: ") + reason_of(errno);
            if (data_fd >= 0) file_close(data_fd);
            return check;
        }
        check.data_readable = true;
        check.data_bytes = bytes;
    }
    struct CloseData {
        int fd;
        ~CloseData() {
            if (fd >= 0) file_close(fd);
        }
    } close_data{data_fd};

    std::string unread;
    const Leftover leftover = leftover_in(directory, check.data_exists, check.data_bytes, unread);
    const char* const cut_short = "left by a change that was cut short; ";
    if (leftover == Leftover::UNREADABLE) {
        // Every use stops on it: it cannot tell whether it finishes a change.
        check.unreadable = unread + "; left by a change that was cut short, it stops every use of the library";
        return check;
    }
    if (leftover == Leftover::UNDONE)
        check.notes.push_back(std::string("apso.dat: ") + cut_short + "the next use of the library undoes the change");
    if (leftover == Leftover::INDEX_IN_PLACE)
        check.notes.push_back(std::string("apso.ndx: ") + cut_short +
                              "the next use of the library finishes the change: it is the index checked");
    if (leftover == Leftover::INDEX_REMOVED)
        check.notes.push_back(std::string("apso.ndx: ") + cut_short + "the next use of the library removes it");
    if (leftover == Leftover::INDEX_MISFITS)
        findings.push_back("apso.ndx: left by a change that was cut short, it does not fit OSTRL.DAT; "
                           "both are kept");

    const bool pending = leftover == Leftover::INDEX_IN_PLACE;
    const fs::path index_path = directory / (pending ? "apso.ndx" : "OSTRL.NDX");
    check.index_exists = fs::exists(fs::symlink_status(index_path, error));
    if (!check.index_exists) {
        if (check.data_bytes > 0)
            check.notes.push_back("OSTRL.DAT: " + std::to_string(check.data_bytes) +
                                  " bytes and no OSTRL.NDX: an empty library, whose first save starts OSTRL.DAT over");
        return check;
    }
    std::vector<uint8_t> index;
    if (!read_library_file(index_path, pending ? "apso.ndx" : "OSTRL.NDX", index, unread)) {
        check.unreadable = unread;
        return check;
    }
    const bool has_count = index.size() >= COUNT_BYTES;
    const uint32_t count = has_count ? index[0] | index[1] << 8 : 0;
    const uint64_t needed = COUNT_BYTES + static_cast<uint64_t>(RECORD_BYTES) * count;
    if (has_count && index.size() != needed)
        findings.push_back("OSTRL.NDX: its count of " + std::to_string(count) + " images needs " +
                           std::to_string(needed) + " bytes, but the file has " + std::to_string(index.size()));
    const uint32_t present =
        has_count ? static_cast<uint32_t>(std::min<uint64_t>(count, (index.size() - COUNT_BYTES) / RECORD_BYTES)) : 0;
    const std::vector<PatternEntry> entries = entries_of(index, present);
    std::vector<Record> records;
    for (uint32_t i = 0; i < present; ++i)
        records.push_back(parse_record(index.data() + COUNT_BYTES + RECORD_BYTES * i, static_cast<int>(i + 1)));
    check.records = static_cast<int>(present);
    std::vector<uint32_t> order(present);
    Wording wording{&records, check.data_bytes, &findings};
    const IndexFacts facts{has_count, count, index.size(), present};
    const DataFacts data{check.data_exists, data_fd, check.data_bytes};
    bool damaged = false;
    if (!judge_library(facts, entries.data(), present, data, order.data(), word_damage, &wording, &damaged)) {
        check.unreadable = std::string("OSTRL.DAT: ") + reason_of(errno);
        findings.clear();
    }
    return check;
}
