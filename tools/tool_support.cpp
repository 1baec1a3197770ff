// SPDX-License-Identifier: MIT
#include "tools/tool_support.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include "library/library_lock.h"
#include "tools/library_tool.h"

// Helpers the commands share for reporting failures, opening the library and matching image names.
// Opening sets the library's location, takes the lock and then loads the index, and the caller's
// OpenLibrary object gives the lock back when it is destroyed. Name lookups read the global
// pattern_table, so they need an index loaded first.
int fail(std::ostream& err, const std::string& message) {
    err << "ostrl115-lib: " << message << '\n';
    return TOOL_FAILURE;
}

OpenLibrary::~OpenLibrary() {
    // When locking failed, locked is still false and no lock is released that was never obtained.
    if (locked) unlock_library();
}

bool open_library_in(const std::filesystem::path& directory, LibraryUse use, OpenLibrary& library,
                     std::ostream& err) {
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) {
        fail(err, directory.string() + ": no such directory");
        return false;
    }
    // The library code finds the library beside a program path; any name
    // inside the directory will do.
    locate_library((directory / "ostrl115-lib").string().c_str());
    // Recorded before the index is loaded, so the destructor also unlocks after a failed load.
    library.locked = lock_library();
    if (!library.locked) {
        fail(err, std::string(library_error) + (use == LibraryUse::CHANGE ? "; nothing was changed" : ""));
        return false;
    }
    if (load_index()) return true;
    if (use == LibraryUse::CHANGE) {
        fail(err, "the library in " + directory.string() + " is damaged (" + library_error +
                      "); nothing was changed; `ostrl115-lib check` tells more");
        return false;
    }
    err << "ostrl115-lib: warning: the library in " << directory.string() << " is damaged (" << library_error
        << "); only its sound images are read\n";
    return true;
}

std::string stored_name(const std::string& name) { return name.substr(0, NAME_BYTES); }

// strnlen stops at NAME_BYTES, so a name filling the whole field needs no terminating zero.
std::string name_of(const PatternEntry& entry) { return std::string(entry.name, strnlen(entry.name, NAME_BYTES)); }

int find_image(const std::string& name) {
    // Cut like the table's names; an uncut 20-byte name could match none of them.
    const std::string wanted = stored_name(name);
    for (int i = 0; i < pattern_count; ++i)
        if (name_of(pattern_table[i]) == wanted) return i;
    return -1;
}

std::string shown_name(const std::string& name) {
    std::string out;
    for (char c : name) {
        // Where char is signed, byte 0xE9 would be negative and print as FFFFFFE9; the cast gives
        // \xE9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}
