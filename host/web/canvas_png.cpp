// SPDX-License-Identifier: MIT
// PNG files encoded by the browser: the page has no zlib, and a canvas
// writes PNG anyway.
#include <emscripten.h>

#include "host/render/png_writer.h"

namespace {

// 0 when written, else a message (allocated, freed by the caller).
EM_ASYNC_JS(char*, js_write_png, (const char* path, int width, int height, const uint8_t* rgb), {
    try {
        await ostrelPage.writePng(UTF8ToString(path), width, height, HEAPU8.subarray(rgb, rgb + width * height * 3));
        return 0;
    } catch (failure) {
        const text = String(failure && failure.message || failure);
        const at = _malloc(lengthBytesUTF8(text) + 1);
        stringToUTF8(text, at, lengthBytesUTF8(text) + 1);
        return at;
    }
});

}  // namespace

bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string& error) {
    const size_t row_bytes = static_cast<size_t>(width) * 3;
    if (width <= 0 || height <= 0 || rgb.size() != row_bytes * static_cast<size_t>(height)) {
        error = "cannot write " + path + ": the image has no valid size";
        return false;
    }
    char* failure = js_write_png(path.c_str(), width, height, rgb.data());
    if (failure == nullptr) return true;
    error = "cannot write " + path + ": " + failure;
    free(failure);
    return false;
}
