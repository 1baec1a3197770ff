// SPDX-License-Identifier: MIT
#include "host/render/dumps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/render/console_font.h"
#include "host/machine/machine.h"
#include "host/render/png_writer.h"
#include "host/render/screen_render.h"

namespace {


// Loaded once; a failure is remembered too, so each later dump reports it
// without reading the file again.
const ConsoleFont* dump_font(std::string& error) {
    // Static, so the returned pointer stays valid for later dumps.
    static ConsoleFont font;
    static std::string load_error;
    static bool tried = false;
    static bool loaded = false;
    if (!tried) {
        tried = true;
        loaded = load_default_console_font(font, load_error);
    }
    if (!loaded) {
        error = load_error;
        return nullptr;
    }
    return &font;
}

}  // namespace

bool dump_text(const std::string& path, std::string& error) {
    const std::string text = text_screen_utf8();
    return write_whole_file(path, text.data(), text.size(), error);
}

bool dump_png(const std::string& path, std::string& error) {
    // The renderer chosen by the video mode fills in both size and pixels; write_png refuses the
    // image if they disagree.
    RgbFrame image;
    if (is_text_mode(machine.video_mode)) {
        const ConsoleFont* font = dump_font(error);
        if (font == nullptr) {
            // The right side is built first, so it still holds the font's own message.
            error = "cannot draw " + path + " in text mode: " + error;
            return false;
        }
        render_text(*font, BlinkPhase{}, image);
    } else {
        render_graphics(image);
    }
    return write_png(path, image.width, image.height, image.rgb, error);
}

bool dump_screen(const std::string& path, std::string& error) {
    // Raw palette indexes, without the DAC colours, and written in any video mode: in text mode
    // this is whatever the frame buffer holds.
    return write_whole_file(path, machine.vga.data(), machine.vga.size(), error);
}

bool dump_text_memory(const std::string& path, std::string& error) {
    // The mode is not checked here either, so the bytes are written in graphics mode too.
    return write_whole_file(path, machine.text.data(), machine.text.size(), error);
}
