// SPDX-License-Identifier: MIT
#include "host/web/page_requests.h"

#include <emscripten.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/web/library_storage.h"
#include "host/web/shared_field.h"
#include "library/library_files.h"
#include "tools/contact_sheet.h"
#include "tools/library_check.h"
#include "tools/library_tool.h"

namespace {

// Request kinds, as page.js numbers them.
constexpr int REQUEST_NONE = 0, REQUEST_IMPORT = 1, REQUEST_CHECK_LIBRARY = 2, REQUEST_PACK_FIELD = 3,
              REQUEST_FIELD_RLE = 4, REQUEST_SHEET = 5;

// The next request's kind; its argument (a path) in the buffer.
EM_JS(int, js_next_request, (char* argument, int capacity), {
    const request = ostrelPage.nextRequest();
    if (!request) return 0;
    stringToUTF8(request.argument || "", argument, capacity);
    return request.kind;
});

EM_JS(void, js_request_done, (int status, const char* message, const uint8_t* bytes, int length), {
    ostrelPage.requestDone(status, UTF8ToString(message), HEAPU8.slice(bytes, bytes + length));
});

void done(int status, const std::string& message, const std::vector<uint8_t>& bytes = {}) {
    js_request_done(status, message.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

// The tool's own import of one or more files (their names a line each), with
// its messages in the order it gave them, less its name at their start. It
// changes the library as another program would: the program's table stays
// as the program read it (a picker may be showing it), and the program's
// next act on an image finds that image again in the files.
void import_patterns(const std::string& names) {
    ImportOptions options;
    std::istringstream lines(names);
    for (std::string name; std::getline(lines, name);)
        if (!name.empty()) options.sources.push_back(name);
    std::ostringstream messages;
    const auto program_view = std::make_unique<LibraryView>();
    keep_library_view(program_view.get());
    const int status = import_command(WEB_PROGRAM_DIRECTORY, options, messages, messages);
    restore_library_view(*program_view);
    const std::string tool = "ostrl115-lib: ";
    std::istringstream given(messages.str());
    std::string message;
    for (std::string line; std::getline(given, line);) {
        if (line.compare(0, tool.size(), tool) == 0) line.erase(0, tool.size());
        message += (message.empty() ? "" : "\n") + line;
    }
    done(status, message);
}

// What is wrong with the library in a directory; nothing when it is sound.
void check_library(const std::string& directory) {
    const LibraryCheck check = check_library_files(directory);
    if (!check.index_exists || !check.data_exists) done(1, "both OSTRL.DAT and OSTRL.NDX are needed");
    else if (!check.findings.empty()) done(1, check.findings.front());
    else done(0, "");
}

// The library tool's contact sheet of the page's library, written at the path.
void draw_sheet(const std::string& path) {
    std::ostringstream out, err;
    const int status = sheet_command(WEB_PROGRAM_DIRECTORY, path, SHEET_DEFAULT_COLUMNS, out, err);
    std::string message = status == TOOL_SUCCESS ? out.str() : err.str();
    const std::string tool = "ostrl115-lib: ";
    if (message.compare(0, tool.size(), tool) == 0) message.erase(0, tool.size());
    while (!message.empty() && message.back() == '\n') message.pop_back();
    done(status, message);
}

}  // namespace

void carry_out_page_requests() {
    // The names of a drop of many files.
    static char argument[65536];
    for (;;) {
        const int kind = js_next_request(argument, sizeof argument);
        if (kind == REQUEST_NONE) return;
        if (kind == REQUEST_IMPORT) import_patterns(argument);
        else if (kind == REQUEST_CHECK_LIBRARY) check_library(argument);
        else if (kind == REQUEST_PACK_FIELD) done(0, "", pack_current_field());
        else if (kind == REQUEST_SHEET) draw_sheet(argument);
        else if (kind == REQUEST_FIELD_RLE) {
            const std::string rle = current_field_rle();
            done(0, "", std::vector<uint8_t>(rle.begin(), rle.end()));
        }
        else done(1, "unknown request");
    }
}
