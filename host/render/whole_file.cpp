// SPDX-License-Identifier: MIT
#include "host/render/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
