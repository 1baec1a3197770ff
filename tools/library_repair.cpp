// SPDX-License-Identifier: MIT
// ostrl115-lib repair: a sound library of every image of a damaged one that
// reads whole, written through the library's own crash-safe change, with
// the two old files kept beside it.
#include <cerrno>
#include <cstring>
#include <ostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "library/image_buffers.h"
#include "library/library_files.h"
#include "library/library_lock.h"
#include "tools/library_check.h"
#include "tools/library_tool.h"
#include "tools/tool_buffers.h"
#include "tools/tool_support.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t COUNT_BYTES = 2;
constexpr uint32_t RECORD_BYTES = 20;
constexpr const char* KEPT_SUFFIX = ".before-repair";

PatternEntry record_at(const uint8_t* bytes) {
    PatternEntry entry;
    std::memcpy(&entry, bytes, sizeof entry);  // the file's layout, little-endian as the machine
    entry.offset = 0;
    for (int i = 0; i < 4; ++i) entry.offset |= static_cast<uint32_t>(bytes[14 + i]) << (8 * i);
    entry.length = static_cast<uint16_t>(bytes[18] | bytes[19] << 8);
    return entry;
}

// Why the record's image does not read whole from the data file; empty when
// it does. An odd length whose even part is a whole stream loses only its
// unpaired last byte, which no image reads.
std::string fault_of(const PatternEntry& entry, const std::vector<uint8_t>& data, bool data_exists) {
    if (entry.length > IMAGE_BUFFER_BYTES)
        return "its length of " + std::to_string(entry.length) + " bytes is more than any image's " +
               std::to_string(IMAGE_BUFFER_BYTES);
    const uint64_t end = static_cast<uint64_t>(entry.offset) + entry.length;
    if (entry.length > 0 && !data_exists) return "there is no OSTRL.DAT";
    if (end > data.size())
        return "its stream at offset " + std::to_string(entry.offset) + " of " + std::to_string(entry.length) +
               " bytes lies beyond the end of OSTRL.DAT (" + std::to_string(data.size()) + " bytes)";
    const uint16_t paired = static_cast<uint16_t>(entry.length & ~1u);
    const std::vector<uint8_t> stream(data.begin() + entry.offset, data.begin() + entry.offset + paired);
    const std::vector<std::string> faults = stream_faults(stream);
    if (!faults.empty()) return faults.front();
    return "";
}

// NAME.before-repair, or NAME.before-repair-2, -3, ... when that is taken:
// an earlier repair's files are never written over.
fs::path kept_path(const fs::path& directory, const std::string& name) {
    std::error_code error;
    for (int n = 1;; ++n) {
        const fs::path path = directory / (name + KEPT_SUFFIX + (n == 1 ? "" : "-" + std::to_string(n)));
        if (!fs::exists(fs::symlink_status(path, error))) return path;
    }
}

// A copy of the file, synced, before the change replaces it.
bool keep_copy(const fs::path& from, const fs::path& to, std::ostream& err) {
    std::error_code error;
    if (!fs::copy_file(from, to, fs::copy_options::none, error)) {
        fail(err, "cannot keep " + from.filename().string() + " as " + to.string() + ": " + error.message() +
                      "; nothing was changed");
        return false;
    }
#ifdef _WIN32
    // Windows flushes only what a handle may write.
    const HANDLE file = CreateFileW(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool synced = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file) != 0;
    if (!synced) errno = EIO;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
#else
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
#endif
    if (!synced) {
        fail(err, "cannot keep " + from.filename().string() + " as " + to.string() + ": " + std::strerror(errno) +
                      "; nothing was changed");
        return false;
    }
    return true;
}

}  // namespace

int repair_command(const fs::path& library, std::ostream& out, std::ostream& err) {
    if (!is_library_directory(library, err)) return TOOL_FAILURE;
    LibraryBuffers buffers;
    locate_library((library / "ostrl115-lib").string().c_str());
    const LibraryLock lock;
    if (!lock.held) return fail(err, std::string(library_error) + "; nothing was changed");
    // Finishes or undoes a change cut short, as every use does; then what
    // the check finds (streams that decode past the plane, gaps) is damage
    // too, though the program reads around it.
    const bool loaded = load_index();
    if (loaded && check_library_files(library).findings.empty()) {
        out << "The library in " << library.string() << " is sound; nothing was changed\n";
        return TOOL_SUCCESS;
    }
    if (!loaded && !library_damaged)
        return fail(err, "the library in " + library.string() + " cannot be read (" + library_error +
                             "); nothing was changed");

    const fs::path index_path = library / "OSTRL.NDX";
    const fs::path data_path = library / "OSTRL.DAT";
    std::error_code error;
    const bool index_exists = fs::exists(fs::symlink_status(index_path, error));
    const bool data_exists = fs::exists(fs::symlink_status(data_path, error));
    std::vector<uint8_t> index;
    std::vector<uint8_t> data;
    std::string unread;
    if ((index_exists && !read_library_file(index_path, "OSTRL.NDX", index, unread)) ||
        (data_exists && !read_library_file(data_path, "OSTRL.DAT", data, unread)))
        return fail(err, unread + "; nothing was changed");

    // Every whole record of the file, those behind a count too small too:
    // another program wrote them.
    const uint32_t counted = index.size() < COUNT_BYTES ? 0 : index[0] | index[1] << 8;
    const size_t present = index.size() < COUNT_BYTES ? 0 : (index.size() - COUNT_BYTES) / RECORD_BYTES;
    std::vector<PatternEntry> kept;
    int left_out = 0;
    for (size_t i = 0; i < present; ++i) {
        PatternEntry entry = record_at(index.data() + COUNT_BYTES + RECORD_BYTES * i);
        std::string why = fault_of(entry, data, data_exists);
        if (why.empty() && kept.size() == PATTERN_CAPACITY)
            why = "the library holds " + std::to_string(PATTERN_CAPACITY) + " images already";
        if (why.empty()) {
            if (entry.length % 2 != 0) {
                out << "shortened: record " << i + 1 << " \"" << shown_name(name_of(entry)) << "\": its odd length "
                    << entry.length << " less the unpaired last byte, which no image reads\n";
                --entry.length;
            }
            kept.push_back(entry);
            continue;
        }
        ++left_out;
        out << "left out: record " << i + 1 << (i >= counted ? " (behind the count)" : "") << " \""
            << shown_name(name_of(entry)) << "\": " << why << "\n";
    }
    if (counted > present)
        out << "missing: " << counted - present << " of the " << counted << " records the count names\n";

    const fs::path kept_index = index_exists ? kept_path(library, "OSTRL.NDX") : fs::path();
    const fs::path kept_data = data_exists ? kept_path(library, "OSTRL.DAT") : fs::path();
    if (index_exists && !keep_copy(index_path, kept_index, err)) return TOOL_FAILURE;
    if (data_exists && !keep_copy(data_path, kept_data, err)) return TOOL_FAILURE;
    if (!rewrite_library(kept.data(), static_cast<int>(kept.size())))
        return fail(err, "cannot repair the library in " + library.string() + ": " + library_error);
    out << "Repaired the library in " << library.string() << ": " << kept.size()
        << (kept.size() == 1 ? " image" : " images") << " kept, " << left_out << " left out";
    if (index_exists || data_exists) {
        out << "; the old files are";
        if (index_exists) out << " " << kept_index.filename().string();
        if (index_exists && data_exists) out << " and";
        if (data_exists) out << " " << kept_data.filename().string();
    }
    out << "\n";
    return TOOL_SUCCESS;
}
