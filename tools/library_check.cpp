// SPDX-License-Identifier: MIT
#include "tools/library_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "library/image_buffers.h"
#include "library/library_files.h"
#include "library/packing.h"
#include "tools/tool_support.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t COUNT_BYTES = 2;
constexpr uint32_t RECORD_BYTES = 20;
constexpr uint8_t FORBIDDEN_COUNT = 255;

struct Record {
    int number;  // from 1, in file order
    std::string name;
    uint32_t offset;
    uint16_t length;
    uint64_t end() const { return static_cast<uint64_t>(offset) + length; }
};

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

void check_stream(const Record& record, const std::vector<uint8_t>& stream, std::vector<std::string>& findings) {
    for (const std::string& fault : stream_faults(stream)) findings.push_back(label(record) + ": " + fault);
}

// Where a temporary file of a change cut short stands, what the next use
// of the library does with it (library/library_files.cpp acts on the same).
enum class Leftover { NONE, UNDONE, INDEX_IN_PLACE, INDEX_REMOVED };

Leftover leftover_in(const fs::path& directory) {
    std::error_code error;
    if (fs::exists(directory / "apso.dat", error)) return Leftover::UNDONE;
    if (!fs::exists(directory / "apso.ndx", error)) return Leftover::NONE;
    std::vector<uint8_t> index;
    std::string unread;
    if (!read_library_file(directory / "apso.ndx", "apso.ndx", index, unread) || index.size() < COUNT_BYTES)
        return Leftover::INDEX_REMOVED;
    const uint64_t count = index[0] | index[1] << 8;
    return index.size() == COUNT_BYTES + RECORD_BYTES * count ? Leftover::INDEX_IN_PLACE : Leftover::INDEX_REMOVED;
}

// Streams back to back from offset 0, with nothing between or behind them.
void check_layout(std::vector<Record> placed, uint64_t data_bytes, std::vector<std::string>& findings) {
    std::sort(placed.begin(), placed.end(), [](const Record& a, const Record& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.number < b.number;
    });
    uint64_t expected = 0;
    const Record* reaching = nullptr;  // the stream that ends last so far
    for (const Record& record : placed) {
        if (record.offset > expected) {
            findings.push_back("OSTRL.DAT: a gap of " + std::to_string(record.offset - expected) +
                               " bytes at offset " + std::to_string(expected) + " belongs to no image");
        } else if (record.offset < expected && reaching != nullptr) {
            findings.push_back(label(*reaching) + " and " + label(record) + " overlap in OSTRL.DAT from offset " +
                               std::to_string(record.offset) + " to " +
                               std::to_string(std::min(expected, record.end())));
        }
        if (reaching == nullptr || record.end() > expected) {
            expected = record.end();
            reaching = &record;
        }
    }
    if (data_bytes > expected)
        findings.push_back("OSTRL.DAT: " + std::to_string(data_bytes - expected) + " bytes behind the last stream" +
                           " belong to no image");
}

}  // namespace

std::vector<std::string> stream_faults(const std::vector<uint8_t>& stream) {
    std::vector<std::string> faults;
    uint64_t covered = 0;
    bool live_past_plane = false;
    int forbidden = 0;
    int first_forbidden = 0;
    for (size_t pair = 0; pair + 1 < stream.size(); pair += 2) {
        const uint8_t count = stream[pair];
        const uint8_t value = stream[pair + 1];
        if (count == FORBIDDEN_COUNT && forbidden++ == 0) first_forbidden = static_cast<int>(pair / 2 + 1);
        if (value != 0 && covered + count > PLANE_BYTES) live_past_plane = true;
        covered += count;
    }
    if (forbidden > 0)
        faults.push_back(std::to_string(forbidden) + (forbidden == 1 ? " pair has" : " pairs have") +
                         " count 255 (at most 254), the first is pair " + std::to_string(first_forbidden));
    // The last pair may reach one byte past the plane with zeros; more is no image.
    if (live_past_plane || covered > PLANE_BYTES + 1u)
        faults.push_back("the stream decodes past the plane: its pairs cover " + std::to_string(covered) +
                         " bytes of the plane's " + std::to_string(PLANE_BYTES));
    return faults;
}

// The whole file, or a finding naming it: what stands there that is not a
// regular file, or why it cannot be read. Read with POSIX calls, so that no
// device or pipe is waited on and no error is thrown.
bool read_library_file(const fs::path& path, const char* shown, std::vector<uint8_t>& out, std::string& finding) {
    out.clear();
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
        finding = std::string(shown) + ": is a directory, not a file";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        finding = std::string(shown) + ": is not a regular file";
        return false;
    }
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
    const Leftover leftover = leftover_in(directory);
    const char* const cut_short = "left by a change that was cut short; ";
    if (leftover == Leftover::UNDONE)
        check.notes.push_back(std::string("apso.dat: ") + cut_short + "the next use of the library undoes the change");
    if (leftover == Leftover::INDEX_IN_PLACE)
        check.notes.push_back(std::string("apso.ndx: ") + cut_short +
                              "the next use of the library finishes the change: it is the index checked");
    if (leftover == Leftover::INDEX_REMOVED)
        check.notes.push_back(std::string("apso.ndx: ") + cut_short + "the next use of the library removes it");

    const fs::path data_path = directory / "OSTRL.DAT";
    std::vector<uint8_t> data;
    check.data_exists = fs::exists(fs::symlink_status(data_path, error));
    check.data_readable = !check.data_exists;  // no data file holds no bytes
    if (check.data_exists) {
        std::string finding;
        check.data_readable = read_library_file(data_path, "OSTRL.DAT", data, finding);
        if (!check.data_readable) findings.push_back(finding);
        check.data_bytes = data.size();
    }

    const bool pending = leftover == Leftover::INDEX_IN_PLACE;
    const fs::path index_path = directory / (pending ? "apso.ndx" : "OSTRL.NDX");
    check.index_exists = fs::exists(fs::symlink_status(index_path, error));
    if (!check.index_exists) {
        if (check.data_bytes > 0)
            findings.push_back("OSTRL.DAT: " + std::to_string(check.data_bytes) +
                               " bytes and no OSTRL.NDX: no image can be found in them");
        return check;
    }
    std::vector<uint8_t> index;
    std::string unread;
    if (!read_library_file(index_path, "OSTRL.NDX", index, unread)) {
        findings.push_back(unread);
        return check;
    }
    if (index.size() < COUNT_BYTES) {
        findings.push_back("OSTRL.NDX: " + std::to_string(index.size()) + " bytes, too short to hold a count");
        if (check.data_readable) check_layout({}, check.data_bytes, findings);
        return check;
    }
    const uint32_t count = index[0] | index[1] << 8;
    const uint64_t needed = COUNT_BYTES + static_cast<uint64_t>(RECORD_BYTES) * count;
    if (index.size() != needed)
        findings.push_back("OSTRL.NDX: its count of " + std::to_string(count) + " images needs " +
                           std::to_string(needed) + " bytes, but the file has " + std::to_string(index.size()));
    if (count > PATTERN_CAPACITY)
        findings.push_back("OSTRL.NDX: its count of " + std::to_string(count) + " images is more than the " +
                           std::to_string(PATTERN_CAPACITY) + " a library holds");

    const uint32_t complete = std::min<uint32_t>(count, static_cast<uint32_t>((index.size() - COUNT_BYTES) / RECORD_BYTES));
    std::vector<Record> placed;
    std::vector<uint8_t> stream;
    for (uint32_t i = 0; i < complete; ++i) {
        const Record record = parse_record(index.data() + COUNT_BYTES + RECORD_BYTES * i, static_cast<int>(i + 1));
        ++check.records;
        if (record.length % 2 != 0)
            findings.push_back(label(record) + ": odd length " + std::to_string(record.length) +
                               " (streams are byte pairs)");
        if (record.length > IMAGE_BUFFER_BYTES)
            findings.push_back(label(record) + ": length " + std::to_string(record.length) +
                               " is more than the " + std::to_string(IMAGE_BUFFER_BYTES) + " bytes of any image");
        // Where the data file cannot be read, it said so once.
        if (!check.data_readable) continue;
        if (record.end() > check.data_bytes) {
            findings.push_back(label(record) + ": its stream at offset " + std::to_string(record.offset) + " of " +
                               std::to_string(record.length) + " bytes lies beyond the end of OSTRL.DAT (" +
                               std::to_string(check.data_bytes) + " bytes)");
            continue;
        }
        if (record.length == 0) continue;
        placed.push_back(record);
        stream.assign(data.begin() + record.offset, data.begin() + record.end());
        check_stream(record, stream, findings);
    }
    if (check.data_readable) check_layout(placed, check.data_bytes, findings);
    return check;
}
