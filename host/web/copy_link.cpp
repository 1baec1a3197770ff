// SPDX-License-Identifier: MIT
// For the library tool that the build runs in Node: emscripten's file
// system has no hard links, which the tool's starter command uses to put a
// finished library in place without replacing one. A copy that refuses an
// existing target keeps that promise, in a directory nothing else writes.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

extern "C" int link(const char* existing, const char* created) {
    const int from = open(existing, O_RDONLY);
    if (from < 0) return -1;
    const int to = open(created, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (to < 0) {
        const int saved = errno;
        close(from);
        errno = saved;
        return -1;
    }
    char buffer[65536];
    ssize_t got;
    bool copied = true;
    while ((got = read(from, buffer, sizeof buffer)) > 0)
        if (write(to, buffer, static_cast<size_t>(got)) != got) copied = false;
    if (got < 0) copied = false;
    const int saved = errno;
    close(from);
    if (close(to) != 0) copied = false;
    if (!copied) {
        unlink(created);
        errno = saved != 0 ? saved : EIO;
        return -1;
    }
    return 0;
}
