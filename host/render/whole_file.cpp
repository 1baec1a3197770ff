// SPDX-License-Identifier: MIT
#include "host/render/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
// Windows' C library: no descriptors to close at exec, and text mode unless
// told otherwise, which would turn the files' CR LF into LF.
constexpr int OPEN_FLAGS = O_RDONLY | O_BINARY;
#else
constexpr int OPEN_FLAGS = O_RDONLY | O_CLOEXEC;
#endif

// Writes a buffer to a file in one go, replacing old contents; a failure midway can leave a
// partial file.
bool write_whole_file(const std::string& path, const void* data, size_t size, std::string& error) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data, 1, size, out) == size;
    // Saved because fclose can change errno; fclose is checked too, as buffered bytes may fail
    // only there.
    const int write_errno = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : write_errno);
        return false;
    }
    return true;
}

bool read_whole_file(const std::string& path, size_t limit, std::string& contents, std::string& error) {
    const auto fail = [&](const std::string& reason) {
        error = reason;
        return false;
    };
    const int file = ::open(path.c_str(), OPEN_FLAGS);
    if (file < 0) return fail(std::strerror(errno));
    struct stat status {};
    std::string reason;
    if (::fstat(file, &status) != 0) reason = std::strerror(errno);
    else if (S_ISDIR(status.st_mode)) reason = std::strerror(EISDIR);
    contents.clear();
    // One byte past the limit tells a file of exactly the limit from a longer
    // one, whatever fstat says of its size (a device has none).
    char block[65536];
    while (reason.empty()) {
        const size_t wanted = std::min(sizeof block, limit + 1 - contents.size());
        const auto got = ::read(file, block, static_cast<unsigned>(wanted));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) reason = std::strerror(errno);
        if (got <= 0) break;
        contents.append(block, static_cast<size_t>(got));
        if (contents.size() > limit) reason = "larger than " + std::to_string(limit) + " bytes";
    }
    ::close(file);
    if (!reason.empty()) {
        contents.clear();
        return fail(reason);
    }
    return true;
}
