// SPDX-License-Identifier: MIT
#include "tools/tool_support.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include "library/library_lock.h"
#include "tools/library_tool.h"
#include "tools/name_characters.h"

int fail(std::ostream& err, const std::string& message) {
    err << "ostrl115-lib: " << message << '\n';
    return TOOL_FAILURE;
}

OpenLibrary::~OpenLibrary() {
    if (locked) unlock_library();
}

bool is_library_directory(const std::filesystem::path& directory, std::ostream& err) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(directory, error);
    if (std::filesystem::is_directory(status)) return true;
    if (std::filesystem::exists(status))
        fail(err, directory.string() + ": not a directory");
    else if (error && error != std::errc::no_such_file_or_directory)
        fail(err, directory.string() + ": " + error.message());
    else
        fail(err, directory.string() + ": no such directory");
    return false;
}

bool open_library_in(const std::filesystem::path& directory, LibraryUse use, OpenLibrary& library,
                     std::ostream& err) {
    if (!is_library_directory(directory, err)) return false;
    // The library code finds the library beside a program path; any name
    // inside the directory will do.
    locate_library((directory / "ostrl115-lib").string().c_str());
    library.locked = lock_library();
    if (!library.locked) {
        if (use == LibraryUse::CHANGE || library_in_use) {
            fail(err, std::string(library_error) + (use == LibraryUse::CHANGE ? "; nothing was changed" : ""));
            return false;
        }
        // Only read, as it stands: nothing is finished or undone unlocked.
        err << "ostrl115-lib: warning: " << library_error << "; it is read as it stands\n";
    }
    if (load_index()) return true;
    const std::string place = "the library in " + directory.string();
    if (!library_damaged) {
        // Not damage: a file that cannot be read (what stands there is named).
        fail(err, place + " cannot be read (" + library_error + ")" +
                      (use == LibraryUse::CHANGE ? "; nothing was changed" : ""));
        return false;
    }
    if (use == LibraryUse::CHANGE) {
        fail(err, place + " is damaged (" + library_error + "); nothing was changed; `ostrl115-lib check` tells more, `" +
                      LIBRARY_REPAIR_COMMAND + "` mends it");
        return false;
    }
    err << "ostrl115-lib: warning: " << place << " is damaged (" << library_error
        << "); only its sound images are read\n";
    return true;
}

std::string stored_name(const std::string& name) { return utf8_to_cp437_or_marks(name).substr(0, NAME_BYTES); }

bool stored_new_name(const std::string& name, std::string& stored, std::ostream& err) {
    std::string refused;
    if (!utf8_to_cp437(name, stored, refused)) {
        fail(err, "an image name cannot hold " + refused);
        return false;
    }
    // One byte a character: the cut never falls inside one.
    stored = stored.substr(0, NAME_BYTES);
    if (stored.empty()) {
        fail(err, "an image name needs at least one character");
        return false;
    }
    return true;
}

std::string name_of(const PatternEntry& entry) { return std::string(entry.name, strnlen(entry.name, NAME_BYTES)); }

int find_image(const std::string& stored) {
    for (int i = 0; i < pattern_count; ++i)
        if (name_of(pattern_table[i]) == stored) return i;
    return -1;
}

std::string shown_name(const std::string& stored) { return cp437_to_utf8(stored); }
