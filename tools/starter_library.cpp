// SPDX-License-Identifier: MIT
// The library a fresh build puts beside the program: every RLE file of a
// directory, in file name order, so the same files always give the same
// bytes. It is built in a directory of its own and moved into place whole,
// so that a failure halfway leaves no half library that later builds would
// take for the user's.
#include <stdlib.h>
#ifdef _WIN32
#include <process.h>

#include <cstdio>
#endif

#include <algorithm>
#include <map>
#include <ostream>

#include "library/library_files.h"
#include "tools/field_images.h"
#include "tools/library_tool.h"
#include "tools/pattern_formats.h"
#include "tools/tool_buffers.h"
#include "tools/tool_support.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Windows' C library has no mkdtemp: the first free name of the pattern's
// XXXXXX made of the process's number and a count, made as mkdtemp would
// (a name another process took in between is passed over).
char* mkdtemp(char* pattern) {
    const size_t length = std::char_traits<char>::length(pattern);
    if (length < 6) return nullptr;
    for (unsigned count = 0; count < 1000; ++count) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%06u", (static_cast<unsigned>(_getpid()) * 1000 + count) % 1000000);
        std::copy(digits, digits + 6, pattern + length - 6);
        std::error_code error;
        if (fs::create_directory(pattern, error)) return pattern;
        if (error) return nullptr;
    }
    return nullptr;
}
#endif

struct StarterImage {
    std::string file;
    std::string name;
    Pattern pattern;
};

std::vector<std::string> rle_files(const fs::path& directory) {
    std::vector<std::string> files;
    std::error_code error;
    if (!fs::is_directory(directory, error)) return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        if (extension == ".rle" && entry.is_regular_file(error)) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every file read and named before anything is written.
bool read_all(const std::vector<std::string>& files, std::vector<StarterImage>& images, std::ostream& err) {
    std::map<std::string, std::string> file_of_name;
    for (const std::string& file : files) {
        StarterImage image{file, "", {}};
        std::string error;
        if (!read_pattern_file(file, image.pattern, error)) {
            fail(err, error);
            return false;
        }
        image.name = stored_name(image.pattern.name.empty() ? fs::path(file).stem().string() : image.pattern.name);
        const auto [earlier, fresh] = file_of_name.emplace(image.name, file);
        if (!fresh) {
            fail(err, earlier->second + " and " + file + " both give the image name \"" + shown_name(image.name) + "\"");
            return false;
        }
        images.push_back(std::move(image));
    }
    if (images.size() > PATTERN_CAPACITY) {
        fail(err, std::to_string(images.size()) + " patterns are more than the " + std::to_string(PATTERN_CAPACITY) +
                      " images a library holds");
        return false;
    }
    return true;
}

bool build_in(const fs::path& directory, const std::vector<StarterImage>& images, std::ostream& err) {
    locate_library((directory / "ostrl115-lib").string().c_str());
    if (!load_index()) {
        fail(err, std::string("cannot start the starter library: ") + library_error);
        return false;
    }
    for (const StarterImage& image : images) {
        int x = 0;
        int y = 0;
        default_position(image.pattern, x, y);
        Field field;
        std::string error;
        if (!place_pattern(image.pattern, x, y, field, error)) {
            fail(err, image.file + ": " + error);
            return false;
        }
        if (!append_image(image.name.c_str(), pack_field(field))) {
            fail(err, "cannot add " + image.file + " to the starter library: " + library_error);
            return false;
        }
    }
    return true;
}

bool has_library(const fs::path& directory) {
    std::error_code error;
    return fs::exists(directory / "OSTRL.NDX", error) || fs::exists(directory / "OSTRL.DAT", error);
}

// Hard links, which never replace a file: a library that appeared while
// this one was built stays the library. Data file first: should the index
// not follow, the data file alone is an empty library to the program.
bool move_into_place(const fs::path& from, const fs::path& to, std::ostream& err) {
    std::error_code error;
    fs::create_hard_link(from / "OSTRL.DAT", to / "OSTRL.DAT", error);
    if (error) {
        fail(err, (to / "OSTRL.DAT").string() + ": " + error.message());
        return false;
    }
    fs::create_hard_link(from / "OSTRL.NDX", to / "OSTRL.NDX", error);
    if (error) {
        fail(err, (to / "OSTRL.NDX").string() + ": " + error.message());
        fs::remove(to / "OSTRL.DAT", error);
        return false;
    }
    return true;
}

}  // namespace

int starter_command(const fs::path& library, const fs::path& pattern_directory, std::ostream& out,
                    std::ostream& err) {
    std::error_code error;
    if (!is_library_directory(library, err)) return TOOL_FAILURE;
    if (has_library(library)) {
        out << library.string() << " holds a library already; the starter library is not made\n";
        return TOOL_SUCCESS;
    }
    if (!fs::is_directory(pattern_directory, error)) {
        const bool there = fs::exists(pattern_directory, error);
        return fail(err, pattern_directory.string() + (there ? ": not a directory" : ": no such directory"));
    }
    const std::vector<std::string> files = rle_files(pattern_directory);
    if (files.empty()) {
        // Not a failure: a build runs this before any pattern is there.
        out << "No *.rle files in " << pattern_directory.string() << "; the starter library is not made\n";
        return TOOL_SUCCESS;
    }
    LibraryBuffers buffers;
    std::vector<StarterImage> images;
    if (!read_all(files, images, err)) return TOOL_FAILURE;

    std::string pattern = (library / ".ostrl-starter-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return fail(err, "cannot make a directory in " + library.string());
    const fs::path building = pattern;
    const bool built = build_in(building, images, err) && move_into_place(building, library, err);
    fs::remove_all(building, error);
    // Later library calls of this process go to the library itself.
    locate_library((library / "ostrl115-lib").string().c_str());
    if (!built) return TOOL_FAILURE;
    out << "Starter library of " << images.size() << " images from " << pattern_directory.string() << " made in "
        << library.string() << "\n";
    return TOOL_SUCCESS;
}
