// SPDX-License-Identifier: MIT
// ostrl115-lib repair: a sound library of every image of a damaged one that
// the program would restore, cell for cell, written through the library's
// own crash-safe change, with the old files kept beside it. A stream the
// program reads but the writer never writes (a pair of count 255, pairs past
// the plane) is made anew from the cells the program shows for it.
//
// The old files are kept whole or not at all: each is copied and synced
// under a temporary name, and only then renamed to NAME.before-repair (or
// -2, -3, ...: one suffix for all the files of one repair, never one an
// earlier repair used). The data file is read a stream at a time, so a
// library of any size is repaired in little memory.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "library/file_io.h"
#include "library/image_buffers.h"
#include "library/library_files.h"
#include "library/library_lock.h"
#include "library/packing.h"
#include "tools/library_check.h"
#include "tools/library_tool.h"
#include "tools/tool_buffers.h"
#include "tools/tool_support.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t COUNT_BYTES = 2;
constexpr uint32_t RECORD_BYTES = 20;
constexpr const char* KEPT_SUFFIX = ".before-repair";
constexpr const char* PARTIAL_SUFFIX = ".partial";

std::string reason(int error) {
    if (error == FILE_NOT_REGULAR) return "not a regular file";
    if (error == FILE_LINK_TO_NOTHING) return "a link to nothing";
    return std::strerror(error);
}

// What the repair does with one record.
struct Judged {
    std::string left_out;     // why it is left out; empty: kept
    std::vector<uint8_t> remade;  // not empty: the stream made anew
    std::string remade_why;
};

// The record's stream, read from the data file (fd -1: there is none).
Judged judge(const PatternEntry& entry, int data_fd, uint64_t data_bytes, bool* read_failed) {
    Judged judged;
    if (entry.length > IMAGE_BUFFER_BYTES) {
        judged.left_out = "its length of " + std::to_string(entry.length) + " bytes is more than any image's " +
                          std::to_string(IMAGE_BUFFER_BYTES);
        return judged;
    }
    if (entry.length == 0) return judged;
    if (data_fd < 0) {
        judged.left_out = "there is no OSTRL.DAT";
        return judged;
    }
    const uint64_t end = static_cast<uint64_t>(entry.offset) + entry.length;
    if (end > data_bytes) {
        judged.left_out = "its stream at offset " + std::to_string(entry.offset) + " of " +
                          std::to_string(entry.length) + " bytes lies beyond the end of OSTRL.DAT (" +
                          std::to_string(data_bytes) + " bytes)";
        return judged;
    }
    // An unpaired last byte is never read: the even part is the image.
    const uint16_t paired = static_cast<uint16_t>(entry.length & ~1u);
    uint32_t got = 0;
    if (!file_read_at(data_fd, image_buffer, paired, entry.offset, &got) || got < paired) {
        *read_failed = true;
        return judged;
    }
    const std::vector<std::string> faults = stream_faults(std::vector<uint8_t>(image_buffer, image_buffer + paired));
    if (faults.empty()) return judged;
    // The cells the program shows for it, packed as the writer packs them.
    decode_runs(paired);
    const uint16_t length = encode_runs();
    judged.remade.assign(image_buffer, image_buffer + length);
    judged.remade_why = faults.front();
    return judged;
}

// The first suffix that none of the names has taken yet: the files of one
// repair share it, and no earlier repair's file is written over.
std::string free_suffix(const fs::path& directory, const std::vector<std::string>& names) {
    std::error_code error;
    for (int n = 1;; ++n) {
        const std::string suffix = std::string(KEPT_SUFFIX) + (n == 1 ? "" : "-" + std::to_string(n));
        bool taken = false;
        for (const std::string& name : names)
            taken = taken || fs::exists(fs::symlink_status(directory / (name + suffix), error)) ||
                    fs::exists(fs::symlink_status(directory / (name + suffix + PARTIAL_SUFFIX), error));
        if (!taken) return suffix;
    }
}

// A whole copy of from at to, synced; false with errno saying why.
bool copy_whole(const fs::path& from, const fs::path& to) {
    const int in = file_open_read(from.string().c_str());
    if (in < 0) return false;
    const int out = file_create(to.string().c_str());
    bool ok = out >= 0;
    static uint8_t piece[65536];
    uint64_t at = 0;
    while (ok) {
        uint32_t got = 0;
        ok = file_read_at(in, piece, sizeof piece, at, &got);
        if (!ok || got == 0) break;
        ok = file_write_all(out, piece, got);
        at += got;
    }
    if (ok) ok = file_sync(out);
    int error = errno;
    if (out >= 0 && !file_close(out)) {
        if (ok) error = errno;
        ok = false;
    }
    file_close(in);
    errno = error;
    return ok;
}

// Keeps each of the files whole under its name and the suffix: all copied
// and synced first under temporary names, then renamed. On failure nothing
// of them stays.
bool keep_old_files(const fs::path& directory, const std::vector<std::string>& names, const std::string& suffix,
                    std::ostream& err) {
    std::vector<fs::path> partial;
    const auto give_up = [&](const std::string& name, int error) {
        for (const fs::path& path : partial) file_remove(path.string().c_str());
        fail(err, "cannot keep " + name + " as " + name + suffix + ": " + reason(error) + "; nothing was changed");
        return false;
    };
    for (const std::string& name : names) {
        const fs::path to = directory / (name + suffix + PARTIAL_SUFFIX);
        partial.push_back(to);
        if (!copy_whole(directory / name, to)) return give_up(name, errno);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const fs::path to = directory / (names[i] + suffix);
        if (!file_rename(partial[i].string().c_str(), to.string().c_str())) {
            const int error = errno;
            for (size_t k = 0; k < i; ++k) file_remove((directory / (names[k] + suffix)).string().c_str());
            partial.erase(partial.begin(), partial.begin() + static_cast<long>(i));
            return give_up(names[i], error);
        }
    }
    file_sync_directory(directory.string().c_str());
    return true;
}

}  // namespace

int repair_command(const fs::path& library, std::ostream& out, std::ostream& err) {
    if (!is_library_directory(library, err)) return TOOL_FAILURE;
    LibraryBuffers buffers;
    locate_library((library / "ostrl115-lib").string().c_str());
    const LibraryLock lock;
    if (!lock.held) return fail(err, std::string(library_error) + "; nothing was changed");
    // Finishes or undoes a change cut short, as every use does; then the
    // check judges the files as the program does.
    const bool loaded = load_index();
    const LibraryCheck check = check_library_files(library);
    if (!check.unreadable.empty())
        return fail(err, "the library in " + library.string() + " cannot be read (" + check.unreadable +
                             "); nothing was changed");
    if (loaded && check.findings.empty()) {
        out << "The library in " << library.string() << " is sound; nothing was changed\n";
        return TOOL_SUCCESS;
    }
    if (!loaded && !library_damaged)
        return fail(err, "the library in " + library.string() + " cannot be read (" + library_error +
                             "); nothing was changed");

    const fs::path index_path = library / "OSTRL.NDX";
    const fs::path data_path = library / "OSTRL.DAT";
    const fs::path leftover_path = library / "apso.ndx";
    std::error_code error;
    const bool index_exists = fs::exists(fs::symlink_status(index_path, error));
    const bool data_exists = fs::exists(fs::symlink_status(data_path, error));
    // A leftover index still there is one that does not fit the data file.
    const bool leftover_exists = fs::exists(fs::symlink_status(leftover_path, error));
    std::vector<uint8_t> index;
    std::string unread;
    if (index_exists && !read_library_file(index_path, "OSTRL.NDX", index, unread))
        return fail(err, unread + "; nothing was changed");
    const int data_fd = data_exists ? file_open_read(data_path.string().c_str()) : -1;
    if (data_exists && data_fd < 0) return fail(err, "OSTRL.DAT: " + reason(errno) + "; nothing was changed");
    struct CloseData {
        int fd;
        ~CloseData() {
            if (fd >= 0) file_close(fd);
        }
    } close_data{data_fd};

    // Every whole record of the file, those behind a count too small too:
    // another program wrote them.
    const uint32_t counted = index.size() < COUNT_BYTES ? 0 : index[0] | index[1] << 8;
    const size_t present = index.size() < COUNT_BYTES ? 0 : (index.size() - COUNT_BYTES) / RECORD_BYTES;
    std::vector<PatternEntry> kept;
    std::vector<std::vector<uint8_t>> remade;
    int left_out = 0;
    for (size_t i = 0; i < present; ++i) {
        PatternEntry entry = get_record(index.data() + COUNT_BYTES + RECORD_BYTES * i);
        bool read_failed = false;
        Judged judged = judge(entry, data_fd, check.data_bytes, &read_failed);
        if (read_failed) return fail(err, "OSTRL.DAT: " + reason(errno) + "; nothing was changed");
        if (judged.left_out.empty() && kept.size() == PATTERN_CAPACITY)
            judged.left_out = "the library holds " + std::to_string(PATTERN_CAPACITY) + " images already";
        const std::string shown = "record " + std::to_string(i + 1) + " \"" + shown_name(name_of(entry)) + "\"";
        if (!judged.left_out.empty()) {
            ++left_out;
            out << "left out: record " << i + 1 << (i >= counted ? " (behind the count)" : "") << " \""
                << shown_name(name_of(entry)) << "\": " << judged.left_out << "\n";
            continue;
        }
        if (!judged.remade.empty()) {
            out << "re-encoded: " << shown << ": " << judged.remade_why
                << "; its cells as the program shows them, packed anew\n";
            entry.length = static_cast<uint16_t>(judged.remade.size());
        } else if (entry.length % 2 != 0) {
            out << "shortened: " << shown << ": its odd length " << entry.length
                << " less the unpaired last byte, which no image reads\n";
            --entry.length;
        }
        kept.push_back(entry);
        remade.push_back(std::move(judged.remade));
    }
    if (counted > present)
        out << "missing: " << counted - present << " of the " << counted << " records the count names\n";
    // Read to the end: closed before the change replaces the file, which
    // Windows refuses while it is open here.
    if (close_data.fd >= 0) file_close(close_data.fd);
    close_data.fd = -1;

    std::vector<std::string> old_files;
    if (index_exists) old_files.push_back("OSTRL.NDX");
    if (data_exists) old_files.push_back("OSTRL.DAT");
    if (leftover_exists) old_files.push_back("apso.ndx");
    const std::string suffix = free_suffix(library, old_files);
    if (!keep_old_files(library, old_files, suffix, err)) return TOOL_FAILURE;
    // Kept now: the leftover would otherwise stand beside the new library.
    if (leftover_exists && !file_remove(leftover_path.string().c_str()))
        return fail(err, "cannot remove apso.ndx: " + reason(errno) + "; nothing else was changed");
    std::vector<const uint8_t*> streams;
    for (const std::vector<uint8_t>& stream : remade) streams.push_back(stream.empty() ? nullptr : stream.data());
    if (!rewrite_library(kept.data(), static_cast<int>(kept.size()), streams.data()))
        return fail(err, "cannot repair the library in " + library.string() + ": " + library_error);
    out << "Repaired the library in " << library.string() << ": " << kept.size()
        << (kept.size() == 1 ? " image" : " images") << " kept, " << left_out << " left out";
    if (!old_files.empty()) {
        out << "; the old files are";
        for (size_t i = 0; i < old_files.size(); ++i)
            out << (i == 0 ? " " : i + 1 == old_files.size() ? " and " : ", ") << old_files[i] << suffix;
    }
    out << "\n";
    return TOOL_SUCCESS;
}
