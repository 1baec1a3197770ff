// SPDX-License-Identifier: MIT
#include "tools/library_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "library/image_buffers.h"
#include "library/library_files.h"
#include "library/packing.h"
#include "tools/tool_support.h"

namespace {

namespace fs = std::filesystem;

// Compares the index file with the data file and gathers one line of text for each disagreement.
// The index is read whole and cut into records; each record is tested alone, then its stream is
// read and its byte pairs are added up without unpacking them. Records whose bytes lie inside the
// data file are collected on the way, and a last pass over them in offset order finds gaps,
// overlaps and bytes that no image owns. Most findings let the check go on, so that one run names
// as much as it can.
constexpr uint32_t COUNT_BYTES = 2;
constexpr uint32_t RECORD_BYTES = 20;
constexpr uint8_t FORBIDDEN_COUNT = 255;

// One index record of 20 bytes: the name from byte 0, the offset in bytes 14 to 17, the length in
// bytes 18 and 19. Record 1 here is index 0 in the tool's list.
struct Record {
    int number;  // from 1, in file order
    std::string name;
    uint32_t offset;
    uint16_t length;
    // In 64 bits, since a damaged offset near 4 GiB plus a length would wrap in 32 and seem to lie
    // inside the file.
    uint64_t end() const { return static_cast<uint64_t>(offset) + length; }
};

std::string label(const Record& record) {
    return "OSTRL.NDX record " + std::to_string(record.number) + " \"" + shown_name(record.name) + "\"";
}

// `bytes` must have 20 bytes behind it. The numbers are put together low byte first, so offset
// bytes 10 27 00 00 (hex) give 10000. A name that fills its field has no NUL, hence strnlen.
Record parse_record(const uint8_t* bytes, int number) {
    const char* name = reinterpret_cast<const char*>(bytes);
    Record record{number, std::string(name, strnlen(name, NAME_BYTES)), 0, 0};
    for (int i = 0; i < 4; ++i) record.offset |= static_cast<uint32_t>(bytes[14 + i]) << (8 * i);
    record.length = static_cast<uint16_t>(bytes[18] | bytes[19] << 8);
    return record;
}

// What decoding the stream would find wrong with it.
void check_stream(const Record& record, const std::vector<uint8_t>& stream, std::vector<std::string>& findings) {
    uint64_t covered = 0;
    bool live_past_plane = false;
    int forbidden = 0;
    int first_forbidden = 0;
    // An unpaired last byte is passed over here; the caller reports the odd length itself.
    for (size_t pair = 0; pair + 1 < stream.size(); pair += 2) {
        const uint8_t count = stream[pair];
        const uint8_t value = stream[pair + 1];
        if (count == FORBIDDEN_COUNT && forbidden++ == 0) first_forbidden = static_cast<int>(pair / 2 + 1);
        // Tested before `covered` grows. With 3 bytes of the plane left, a pair of count 4 and
        // value 0 ends one byte past it and is accepted, but the same count with a non-zero value
        // is a finding.
        if (value != 0 && covered + count > PLANE_BYTES) live_past_plane = true;
        covered += count;
    }
    if (forbidden > 0)
        findings.push_back(label(record) + ": " + std::to_string(forbidden) +
                           (forbidden == 1 ? " pair has" : " pairs have") + " count 255 (at most 254), the first is pair " +
                           std::to_string(first_forbidden));
    // The last pair may reach one byte past the plane with zeros; more is no image.
    if (live_past_plane || covered > PLANE_BYTES + 1u)
        findings.push_back(label(record) + ": the stream decodes past the plane: its pairs cover " +
                           std::to_string(covered) + " bytes of the plane's " + std::to_string(PLANE_BYTES));
}

// The one open stream serves all records. clear() is needed because a short read leaves failbit
// set, and every later seek and read would then fail too.
bool read_range(std::ifstream& file, uint32_t offset, uint16_t length, std::vector<uint8_t>& out) {
    out.assign(length, 0);
    file.clear();
    file.seekg(offset);
    file.read(reinterpret_cast<char*>(out.data()), length);
    return file.gcount() == length;
}

// Streams back to back from offset 0, with nothing between or behind them.
void check_layout(std::vector<Record> placed, uint64_t data_bytes, std::vector<std::string>& findings) {
    // Records need not stand in the order of their streams. The number breaks ties, so equal
    // offsets give the same messages on each run.
    std::sort(placed.begin(), placed.end(), [](const Record& a, const Record& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.number < b.number;
    });
    // `expected` is the end of the bytes accounted for so far. Streams at 0-100, 100-150, 140-200
    // and 220-240 give an overlap from 140 to 150 and a gap of 20 bytes at 200; in a file of 250
    // bytes, 10 more are left behind the last stream.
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
        // A stream that lies inside an earlier one must not pull `expected` back: after 0-100 and
        // 20-30, it stays at 100, or a next stream at 100 would seem to follow a gap of 70 bytes.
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

LibraryCheck check_library_files(const fs::path& directory) {
    LibraryCheck check;
    std::vector<std::string>& findings = check.findings;
    std::error_code error;
    for (const char* leftover : {"apso.dat", "apso.ndx"}) {
        if (fs::exists(directory / leftover, error))
            findings.push_back(std::string(leftover) +
                               ": left by a change that was cut short (the next start of the program finishes or undoes it)");
    }

    const fs::path data_path = directory / "OSTRL.DAT";
    std::ifstream data(data_path, std::ios::binary);
    check.data_exists = fs::exists(data_path, error);
    if (check.data_exists) {
        check.data_bytes = fs::file_size(data_path, error);
        if (!data || error) findings.push_back("OSTRL.DAT: cannot be read: " + std::string(std::strerror(errno)));
    }

    const fs::path index_path = directory / "OSTRL.NDX";
    check.index_exists = fs::exists(index_path, error);
    // No index beside a missing or empty data file is simply a library without images, not a
    // finding.
    if (!check.index_exists) {
        if (check.data_bytes > 0)
            findings.push_back("OSTRL.DAT: " + std::to_string(check.data_bytes) +
                               " bytes and no OSTRL.NDX: no image can be found in them, and the next save empties the file");
        return check;
    }
    std::ifstream index_file(index_path, std::ios::binary);
    if (!index_file) {
        findings.push_back("OSTRL.NDX: cannot be read: " + std::string(std::strerror(errno)));
        return check;
    }
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> index((std::istreambuf_iterator<char>(index_file)), std::istreambuf_iterator<char>());
    if (index.size() < COUNT_BYTES) {
        findings.push_back("OSTRL.NDX: " + std::to_string(index.size()) + " bytes, too short to hold a count");
        // No record can be read, so every byte of the data file is reported as belonging to no
        // image.
        check_layout({}, check.data_bytes, findings);
        return check;
    }
    const uint32_t count = index[0] | index[1] << 8;
    // A count of 3 needs 2 + 3 * 20 = 62 bytes. Any other size is a finding, but the records that
    // are there are still read.
    const uint64_t needed = COUNT_BYTES + static_cast<uint64_t>(RECORD_BYTES) * count;
    if (index.size() != needed)
        findings.push_back("OSTRL.NDX: its count of " + std::to_string(count) + " images needs " +
                           std::to_string(needed) + " bytes, but the file has " + std::to_string(index.size()));
    if (count > PATTERN_CAPACITY)
        findings.push_back("OSTRL.NDX: its count of " + std::to_string(count) + " images is more than the " +
                           std::to_string(PATTERN_CAPACITY) + " a library holds");

    // Only records that are both counted and whole are read: a count of 3 in a file of 49 bytes
    // gives (49 - 2) / 20 = 2. The test for a short file above keeps the subtraction from
    // wrapping.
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
        // Such a record stays out of `placed`, or its false end would hide real gaps and cause
        // overlaps that are not there.
        if (record.end() > check.data_bytes) {
            findings.push_back(label(record) + ": its stream at offset " + std::to_string(record.offset) + " of " +
                               std::to_string(record.length) + " bytes lies beyond the end of OSTRL.DAT (" +
                               std::to_string(check.data_bytes) + " bytes)");
            continue;
        }
        // An empty stream takes up no bytes, so it has no part in the layout and no pairs to
        // check.
        if (record.length == 0) continue;
        // Placed before it is read: even a stream that cannot be read owns its bytes.
        placed.push_back(record);
        if (!read_range(data, record.offset, record.length, stream)) {
            findings.push_back(label(record) + ": its stream cannot be read from OSTRL.DAT");
            continue;
        }
        check_stream(record, stream, findings);
    }
    check_layout(placed, check.data_bytes, findings);
    return check;
}
