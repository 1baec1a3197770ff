// SPDX-License-Identifier: MIT
// The library files as the program opens them: load_index on any OSTRL.NDX
// and OSTRL.DAT, then every image it accepted read (read_image) and put into
// the field (load_image), as start-up, the R key and the /F idle action do.
//
// Input: one byte of flags, two bytes of the index part's length, then the
// index part and the data part.
//   flag 1: there is no OSTRL.NDX        flag 2: there is no OSTRL.DAT
//   flag 4: the index part is also left as apso.ndx, a change cut short
//           before its index was renamed into place
//   flag 8: an empty apso.dat is there, a change cut short before it began
//
// Beyond not faulting: what load_index keeps is what it promises (at most
// 255 records, sorted by name, each an even length that fits image_buffer
// and lies inside the data file), every record it keeps can be read, and it
// gives a reason exactly when it reports damage.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "library/file_io.h"
#include "library/file_faults.h"
#include "library/library_files.h"
#include "library_screens/save_restore.h"

namespace {

constexpr uint8_t NO_INDEX = 1;
constexpr uint8_t NO_DATA = 2;
constexpr uint8_t PENDING_INDEX = 4;
constexpr uint8_t PENDING_DATA = 8;

const char* const FILE_NAMES[] = {"OSTRL.DAT", "OSTRL.NDX", "apso.dat", "apso.ndx"};

std::string library_directory;

void remove_directory() {
    for (const char* name : FILE_NAMES) unlink((library_directory + "/" + name).c_str());
    rmdir(library_directory.c_str());
}

// One private directory per process, in memory when /dev/shm is there.
const std::string& directory() {
    if (!library_directory.empty()) return library_directory;
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/ostrl-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            library_directory = pattern;
            std::atexit(remove_directory);
            return library_directory;
        }
    }
    fuzz::broken("no temporary directory", __FILE__, __LINE__);
}

void write_file(const char* name, const uint8_t* bytes, size_t size) {
    const std::string path = directory() + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    FUZZ_CHECK(fd >= 0);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<size_t>(n);
    }
    FUZZ_CHECK(close(fd) == 0);
}

bool name_not_after(const PatternEntry& a, const PatternEntry& b) {
    for (int i = 0; i < NAME_BYTES; ++i) {
        const uint8_t x = static_cast<uint8_t>(a.name[i]);
        const uint8_t y = static_cast<uint8_t>(b.name[i]);
        if (x != y) return x < y;
        if (x == 0) return true;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t flags = data[0];
    const size_t rest = size - 3;
    const size_t index_size = std::min<size_t>(static_cast<size_t>(data[1] | data[2] << 8), rest);
    const uint8_t* const index = data + 3;
    const uint8_t* const stream_data = index + index_size;
    const size_t data_size = rest - index_size;

    fuzz::ProgramBuffers& buffers = fuzz::program_buffers();
    buffers.clear();
    const std::string& dir = directory();
    for (const char* name : FILE_NAMES) unlink((dir + "/" + name).c_str());
    if ((flags & NO_INDEX) == 0) write_file("OSTRL.NDX", index, index_size);
    if ((flags & NO_DATA) == 0) write_file("OSTRL.DAT", stream_data, data_size);
    if ((flags & PENDING_INDEX) != 0) write_file("apso.ndx", index, index_size);
    if ((flags & PENDING_DATA) != 0) write_file("apso.dat", nullptr, 0);

    clear_file_fault();
    std::memset(pattern_table, 0, sizeof pattern_table);
    pattern_count = 0;
    library_error[0] = 0;
    locate_library((dir + "/ostrl115").c_str());

    // A damaged library is always shown with its reason, a sound one never.
    const bool sound = load_index();
    FUZZ_CHECK(std::memchr(library_error, 0, sizeof library_error) != nullptr);
    FUZZ_CHECK(sound == (library_error[0] == 0));
    // After repair the data file in place is the one given, if any.
    const uint64_t data_file_size = (flags & NO_DATA) == 0 ? data_size : 0;
    for (int i = 0; i < pattern_count; ++i) {
        const PatternEntry entry = pattern_table[i];
        FUZZ_CHECK(entry.length <= IMAGE_BUFFER_BYTES && entry.length % 2 == 0);
        FUZZ_CHECK(static_cast<uint64_t>(entry.offset) + entry.length <= data_file_size);
        if (i > 0) FUZZ_CHECK(name_not_after(pattern_table[i - 1], entry));
    }
    for (int i = 0; i < pattern_count; ++i) {
        FUZZ_CHECK(read_image(pattern_table[i]));
        FUZZ_CHECK(std::memcmp(image_buffer, stream_data + pattern_table[i].offset, pattern_table[i].length) == 0);
        FUZZ_CHECK(load_image(pattern_table[i]));
    }
    // Start-up shows slot 0 even of an empty library: an empty field.
    if (pattern_count == 0) FUZZ_CHECK(load_image(pattern_table[0]));
    return 0;
}
