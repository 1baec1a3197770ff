// SPDX-License-Identifier: MIT
// The page's file system locks the library's directory across the page's
// tabs: flock(2) on the program's directory is the browser's lock of the
// stored library (library_storage.h). The C library of the web build only
// pretends to lock; the page links with --wrap=flock, so that the library
// code's every flock comes here. Other directories (the upload's check, a
// script's private library) are the tab's own and lock at once.
#include <errno.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "host/web/library_storage.h"

namespace {

bool is_program_directory(int fd) {
    struct stat locked {}, program {};
    return fstat(fd, &locked) == 0 && stat(WEB_PROGRAM_DIRECTORY, &program) == 0 &&
           locked.st_dev == program.st_dev && locked.st_ino == program.st_ino;
}

}  // namespace

extern "C" int __wrap_flock(int fd, int operation) {
    if (!is_program_directory(fd)) return 0;
    if ((operation & LOCK_UN) != 0) {
        unlock_web_library();
        return 0;
    }
    if (lock_web_library((operation & LOCK_NB) == 0)) return 0;
    errno = EWOULDBLOCK;
    return -1;
}
