// SPDX-License-Identifier: MIT
// A private library directory per test, the buffers the library borrows,
// and the file formats written out independently of the code under test.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/cells.h"
#include "library/file_io.h"
#include "library/file_faults.h"
#include "library/image_buffers.h"
#include "library/library_files.h"

namespace library_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// On Windows the library's lock is a file beside it (OSTRL.LCK, made by the
// first use and holding nothing), not the directory: no file of a change.
inline bool is_lock_file(const std::string& name) {
#ifdef _WIN32
    return name == "OSTRL.LCK";
#else
    (void)name;
    return false;
#endif
}

// The contents of a file, or nothing when there is none.
inline std::optional<Bytes> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Bytes that differ from those of every other seed. They are also a sound
// image for an even length (runs of one byte each, none past the plane), so
// that the library tool's check can read the libraries made of them.
inline Bytes stream_of(uint16_t length, uint8_t seed) {
    Bytes bytes(length);
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t pair = i / 2;
        const auto value = static_cast<uint8_t>(pair < 8000 ? seed * 53 + pair * 7 + (pair >> 8) : 0);
        bytes[i] = i % 2 == 0 ? uint8_t{1} : value;
    }
    return bytes;
}

// One index record as the format lays it out.
struct Record {
    std::string name;  // up to 13 bytes
    uint32_t offset;
    uint16_t length;
    uint8_t unused = 0;
};

inline void put_le(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes record_bytes(const Record& record) {
    Bytes out(record.name.begin(), record.name.end());
    out.resize(13, 0);
    out.push_back(record.unused);
    put_le(out, record.offset, 4);
    put_le(out, record.length, 2);
    return out;
}

inline Bytes index_file(const std::vector<Record>& records, int count = -1) {
    Bytes out;
    put_le(out, count < 0 ? static_cast<uint32_t>(records.size()) : static_cast<uint32_t>(count), 2);
    for (const Record& record : records) {
        const Bytes bytes = record_bytes(record);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

struct Image {
    std::string name;
    Bytes stream;
};

struct Files {
    std::optional<Bytes> data;
    std::optional<Bytes> index;
    bool operator==(const Files&) const = default;
};

// The library whose data file holds these streams back to back in this
// order, and whose index lists them in index_order (by name).
inline Files layout(const std::vector<Image>& data_order, const std::vector<std::string>& index_order) {
    Files files{Bytes{}, Bytes{}};
    std::vector<Record> records;
    for (const std::string& name : index_order) {
        uint32_t offset = 0;
        for (const Image& image : data_order) {
            if (image.name == name) {
                records.push_back({name, offset, static_cast<uint16_t>(image.stream.size())});
                break;
            }
            offset += static_cast<uint32_t>(image.stream.size());
        }
    }
    for (const Image& image : data_order) files.data->insert(files.data->end(), image.stream.begin(), image.stream.end());
    files.index = index_file(records);
    return files;
}

inline std::string name_of(const PatternEntry& entry) { return std::string(entry.name, strnlen(entry.name, 13)); }

// The file records of an index file, parsed here rather than by the library.
inline std::vector<Record> parse_index(const Bytes& index) {
    std::vector<Record> records;
    if (index.size() < 2) return records;
    const uint32_t count = index[0] | index[1] << 8;
    for (uint32_t i = 0; i < count && 2 + 20 * (i + 1) <= index.size(); ++i) {
        const uint8_t* r = index.data() + 2 + 20 * i;
        Record record;
        record.name.assign(reinterpret_cast<const char*>(r), strnlen(reinterpret_cast<const char*>(r), 13));
        record.unused = r[13];
        record.offset = r[14] | r[15] << 8 | r[16] << 16 | static_cast<uint32_t>(r[17]) << 24;
        record.length = static_cast<uint16_t>(r[18] | r[19] << 8);
        records.push_back(record);
    }
    return records;
}

class LibraryFilesTest : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<uint16_t> alive = std::vector<uint16_t>(ALIVE_CAPACITY, 0);
    Bytes stream_buffer = Bytes(IMAGE_BUFFER_BYTES, 0);
    uint16_t* saved_alive = nullptr;
    uint8_t* saved_image_buffer = nullptr;

    void SetUp() override {
        char pattern[] = "/tmp/ostrl-library-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        saved_alive = A_ALIVE;
        saved_image_buffer = image_buffer;
        A_ALIVE = alive.data();
        image_buffer = stream_buffer.data();
        clear_file_fault();
        std::memset(pattern_table, 0, sizeof pattern_table);
        pattern_count = 0;
        library_error[0] = 0;
        locate_library((dir / "ostrl115").string().c_str());
    }

    void TearDown() override {
        clear_file_fault();
        std::error_code error;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(dir, error);
        A_ALIVE = saved_alive;
        image_buffer = saved_image_buffer;
        std::memset(pattern_table, 0, sizeof pattern_table);
        pattern_count = 0;
        locate_library(nullptr);
    }

    fs::path data_path() const { return dir / "OSTRL.DAT"; }
    fs::path index_path() const { return dir / "OSTRL.NDX"; }

    Files files() const { return {read_file(data_path()), read_file(index_path())}; }

    void put_files(const Files& wanted) {
        std::error_code error;
        for (const char* name : {"OSTRL.DAT", "OSTRL.NDX", "apso.dat", "apso.ndx"}) fs::remove(dir / name, error);
        if (wanted.data) write_file(data_path(), *wanted.data);
        if (wanted.index) write_file(index_path(), *wanted.index);
    }

    // Everything in the directory besides the two library files.
    std::vector<std::string> strays() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "OSTRL.DAT" && name != "OSTRL.NDX" && !is_lock_file(name)) names.push_back(name);
        }
        return names;
    }

    bool save(const char* name, const Bytes& stream) {
        std::copy(stream.begin(), stream.end(), image_buffer);
        return append_image(name, static_cast<uint16_t>(stream.size()));
    }

    bool replace(uint8_t index, const char* name, const Bytes& stream) {
        std::copy(stream.begin(), stream.end(), image_buffer);
        return replace_image(index, name, static_cast<uint16_t>(stream.size()));
    }

    std::vector<std::string> table_names() const {
        std::vector<std::string> names;
        for (int i = 0; i < pattern_count; ++i) names.push_back(name_of(pattern_table[i]));
        return names;
    }

    // pattern_table holds exactly the records of the index file, and each of
    // them reads back as the bytes the data file holds at its place.
    void expect_table_describes_files() {
        const Files now = files();
        std::vector<Record> records = now.index ? parse_index(*now.index) : std::vector<Record>{};
        ASSERT_EQ(pattern_count, records.size());
        for (int i = 0; i < pattern_count; ++i) {
            const PatternEntry entry = pattern_table[i];
            auto same = std::find_if(records.begin(), records.end(), [&](const Record& r) {
                return r.name == name_of(entry) && r.offset == entry.offset && r.length == entry.length;
            });
            ASSERT_NE(same, records.end()) << "slot " << i << " " << name_of(entry);
            records.erase(same);
            ASSERT_TRUE(now.data.has_value());
            ASSERT_LE(entry.offset + entry.length, now.data->size());
            ASSERT_TRUE(read_image(entry)) << library_error;
            EXPECT_TRUE(std::equal(image_buffer, image_buffer + entry.length, now.data->begin() + entry.offset))
                << "slot " << i;
        }
    }
};

}  // namespace library_test
