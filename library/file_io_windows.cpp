// SPDX-License-Identifier: MIT
// The library's file operations on Windows, with the same guarantees as the
// POSIX ones (library/file_io.cpp) made with Windows' own calls:
//  - A rename replaces its target in one step and is written through to the
//    disk before it returns (MoveFileExW with MOVEFILE_REPLACE_EXISTING and
//    MOVEFILE_WRITE_THROUGH), which is what the POSIX layer's fsync of the
//    directory gives; file_sync_directory has nothing left to do.
//  - A sync is FlushFileBuffers.
//  - Every file is opened sharing reading, writing and deleting with other
//    processes: on Windows a file another process holds open cannot be
//    renamed over or removed unless it was opened so, and the next change
//    of another program renames over the library files this one is reading.
//  - Windows locks byte ranges of files, not directories: the library's
//    lock is LockFileEx on the first byte of OSTRL.LCK in its directory, a
//    file made once and left there (it holds nothing).
// Paths are UTF-8 and become wide strings for the wide ("W") calls. The
// descriptors are the C library's for the handles (_open_osfhandle), so the
// interface stays the one of ints; failures set errno from the system's error.
#include "library/file_io.h"

#include <cerrno>
#include <cstdio>

#include "library/file_fault_seam.h"
#include "library/file_faults.h"

// windows.h defines macros of these names (for its native file calls).
constexpr FileOperationKind FILE_OPENING = FILE_OPEN;
constexpr FileOperationKind FILE_CREATING = FILE_CREATE;

#include <windows.h>
#include <fcntl.h>
#include <io.h>

namespace {

constexpr const wchar_t* LOCK_FILE_NAME = L"OSTRL.LCK";

// The errno closest to a Windows error, for library_error's messages.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION: return ENOLCK;
        default: return EIO;
    }
}

bool failed_with_last_error() {
    errno = errno_of(GetLastError());
    return false;
}

// UTF-8 to UTF-16; false (EINVAL) for bytes that are not UTF-8.
bool wide_path(const char* path, std::wstring& wide) {
    const int size = static_cast<int>(std::char_traits<char>::length(path));
    wide.clear();
    if (size == 0) return true;
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, size, nullptr, 0);
    if (length <= 0) {
        errno = EINVAL;
        return false;
    }
    wide.resize(static_cast<size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, size, wide.data(), length);
    return true;
}

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The C library's descriptor for a handle, which owns it from then on.
int descriptor_of(HANDLE handle, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool is_directory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

int file_open_read(const char* path) {
    if (file_operation_faulted(FILE_OPENING, path)) return -1;
    std::wstring wide;
    if (!wide_path(path, wide)) return -1;
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Windows opens no directory as a file; POSIX would, and fail its read.
        errno = error == ERROR_ACCESS_DENIED && is_directory(wide) ? EISDIR : errno_of(error);
        return -1;
    }
    // A pipe or a device where a library file should be is refused, not waited on.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        errno = FILE_NOT_REGULAR;
        return -1;
    }
    const int fd = descriptor_of(handle, _O_RDONLY);
    name_file_descriptor(fd, path);
    return fd;
}

int file_create(const char* path) {
    if (file_operation_faulted(FILE_CREATING, path)) return -1;
    std::wstring wide;
    if (!wide_path(path, wide)) return -1;
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failed_with_last_error();
        return -1;
    }
    const int fd = descriptor_of(handle, _O_WRONLY);
    name_file_descriptor(fd, path);
    return fd;
}

bool file_read_at(int fd, uint8_t* buffer, uint32_t bytes, uint64_t offset, uint32_t* got) {
    *got = 0;
    const HANDLE handle = handle_of(fd);
    while (*got < bytes) {
        if (file_operation_faulted(FILE_READ, file_descriptor_path(fd))) return false;
        const uint64_t at = offset + *got;
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD n = 0;
        if (!ReadFile(handle, buffer + *got, bytes - *got, &n, &place)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return failed_with_last_error();
        }
        if (n == 0) break;  // the end of the file
        *got += n;
    }
    return true;
}

bool file_write_all(int fd, const uint8_t* buffer, uint32_t bytes) {
    const HANDLE handle = handle_of(fd);
    uint32_t done = 0;
    while (done < bytes) {
        if (file_operation_faulted(FILE_WRITE, file_descriptor_path(fd))) {
            const int error = errno;
            // Half the bytes reach the file before the failure.
            const uint32_t half = file_fault_just_fired ? (bytes - done) / 2 : 0;
            DWORD ignored = 0;
            if (half > 0 && !WriteFile(handle, buffer + done, half, &ignored, nullptr)) {
                // The seam's failure is the one reported.
            }
            errno = error;
            return false;
        }
        DWORD n = 0;
        if (!WriteFile(handle, buffer + done, bytes - done, &n, nullptr)) return failed_with_last_error();
        if (n == 0) {
            errno = ENOSPC;  // the system took nothing and said nothing
            return false;
        }
        done += n;
    }
    return true;
}

bool file_sync(int fd) {
    if (file_operation_faulted(FILE_SYNC, file_descriptor_path(fd))) return false;
    return FlushFileBuffers(handle_of(fd)) != 0 || failed_with_last_error();
}

bool file_close(int fd) {
    if (file_operation_faulted(FILE_CLOSE, file_descriptor_path(fd))) {
        const int error = errno;
        _close(fd);  // a failed close releases the descriptor too
        errno = error;
        return false;
    }
    return _close(fd) == 0;
}

bool file_rename(const char* from, const char* to) {
    if (file_operation_faulted(FILE_RENAME, from, to)) return false;
    std::wstring wide_from, wide_to;
    if (!wide_path(from, wide_from) || !wide_path(to, wide_to)) return false;
    return MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
           failed_with_last_error();
}

bool file_remove(const char* path) {
    if (file_operation_faulted(FILE_REMOVE, path)) return false;
    std::wstring wide;
    if (!wide_path(path, wide)) return false;
    return DeleteFileW(wide.c_str()) != 0 || failed_with_last_error();
}

bool file_size(int fd, uint64_t* size) {
    if (file_operation_faulted(FILE_STAT, file_descriptor_path(fd))) return false;
    LARGE_INTEGER length;
    if (!GetFileSizeEx(handle_of(fd), &length)) return failed_with_last_error();
    *size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

bool file_status(const char* path, bool* exists, uint64_t* size) {
    *exists = false;
    *size = 0;
    if (file_operation_faulted(FILE_STAT, path)) return false;
    std::wstring wide;
    if (!wide_path(path, wide)) return false;
    WIN32_FILE_ATTRIBUTE_DATA status;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &status)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        errno = errno_of(error);
        return false;
    }
    if ((status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return false;
    }
    if ((status.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        errno = FILE_NOT_REGULAR;
        return false;
    }
    *exists = true;
    *size = (static_cast<uint64_t>(status.nFileSizeHigh) << 32) | status.nFileSizeLow;
    return true;
}

bool file_sync_directory(const char* path) {
    // Counted as the POSIX layer's is, so that both make the same operations;
    // the renames were written through as they were made.
    return !file_operation_faulted(FILE_SYNC, path);
}

int directory_lock(const char* path, int wait_ms) {
    std::wstring wide;
    if (!wide_path(path, wide)) return DIRECTORY_UNLOCKED;
    if (!wide.empty() && wide.back() != L'\\' && wide.back() != L'/') wide += L'\\';
    wide += LOCK_FILE_NAME;
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failed_with_last_error();
        return DIRECTORY_UNLOCKED;
    }
    constexpr int PAUSE_MS = 5;
    for (int waited = 0;; waited += PAUSE_MS) {
        int error;
        if (lock_fault_errno != 0) {
            error = lock_fault_errno;
        } else {
            OVERLAPPED first_byte{};
            if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first_byte)) {
                const int fd = descriptor_of(handle, _O_RDWR);
                return fd >= 0 ? fd : DIRECTORY_UNLOCKED;
            }
            const DWORD reason = GetLastError();
            error = reason == ERROR_LOCK_VIOLATION || reason == ERROR_IO_PENDING ? EWOULDBLOCK : errno_of(reason);
        }
        if (error != EWOULDBLOCK || waited >= wait_ms) {
            CloseHandle(handle);
            errno = error;
            return error == EWOULDBLOCK ? DIRECTORY_BUSY : DIRECTORY_UNLOCKED;
        }
        Sleep(PAUSE_MS);
    }
}

void directory_unlock(int fd) {
    if (fd < 0) return;
    OVERLAPPED first_byte{};
    UnlockFileEx(handle_of(fd), 0, 1, 0, &first_byte);
    _close(fd);
}

std::string file_executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}
