// SPDX-License-Identifier: MIT
#include "host/capture/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Streams an animated GIF to disk, with giflib encoding and write_bytes receiving its output. The
// order is open, put for each frame, then close. Opening creates only an empty file: the header
// waits for the first put, because it carries that frame's palette, or for close if no frame came.
// A failed write is remembered until the next open, and a file still open on destruction or
// reopening is discarded.
ColorMapObject* colour_map(const CapturePalette& palette) {
    GifColorType colours[256];
    for (size_t i = 0; i < 256; ++i) colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
    return GifMakeMapObject(256, colours);
}

}  // namespace

GifFile::~GifFile() { discard(); }

void GifFile::discard() {
    // giflib goes first, since closing it can still write through file_. It also frees its own
    // state, so gif_ must not be used afterwards.
    if (gif_ != nullptr) {
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);
        gif_ = nullptr;
    }
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

int GifFile::write_bytes(GifFileType* gif, const uint8_t* data, int length) {
    auto* self = static_cast<GifFile*>(gif->UserData);
    // After one short write every later one is refused, so the stream can't go on with a gap in
    // it. bytes_ counts complete writes only.
    if (self->write_failed_ || std::fwrite(data, 1, static_cast<size_t>(length), self->file_) != static_cast<size_t>(length)) {
        self->write_failed_ = true;
        return 0;
    }
    self->bytes_ += static_cast<uint64_t>(length);
    return length;
}

std::string GifFile::failure(const char* what, int code) const {
    // When the callback failed, errno holds the cause, while giflib's code would tell only that
    // writing failed. GifErrorString gives null for a code it doesn't know, hence the fallback
    // text.
    const char* reason = write_failed_ ? std::strerror(errno) : GifErrorString(code);
    return "cannot write " + path_ + " (" + what + "): " + (reason != nullptr ? reason : "giflib failed");
}

bool GifFile::open(const std::string& path, std::string& error) {
    discard();
    path_ = path;
    bytes_ = frames_ = 0;
    write_failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ != nullptr) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

bool GifFile::write_header(const CapturePalette& global, std::string& error) {
    // Kept so that put can tell which later frames need a table of their own.
    global_ = global;
    int code = 0;
    gif_ = EGifOpen(this, &GifFile::write_bytes, &code);
    if (gif_ == nullptr) {
        error = failure("open", code);
        return false;
    }
    // Selects GIF89a, which the extension blocks need. It must come before the screen descriptor,
    // as giflib writes the version there.
    EGifSetGifVersion(gif_, true);
    ColorMapObject* map = colour_map(global);
    const bool described = EGifPutScreenDesc(gif_, SCREEN_WIDTH, SCREEN_HEIGHT, 8, 0, map) == GIF_OK;
    // giflib made its own copy of the map, so this one is freed whether or not the call succeeded.
    GifFreeMapObject(map);
    // The NETSCAPE2.0 block: loop for ever, as shared animations do.
    static const uint8_t application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block number 1, then the loop count with its low byte first; a count of zero repeats
    // without end.
    static const uint8_t loop[] = {1, 0, 0};
    const bool looped = described && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                        EGifPutExtensionBlock(gif_, sizeof application, application) == GIF_OK &&
                        EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_OK &&
                        EGifPutExtensionTrailer(gif_) == GIF_OK;
    if (looped) return true;
    error = failure("header", gif_->Error);
    return false;
}

bool GifFile::put(const CaptureFrame& frame, const CaptureRect& rect, uint32_t delay_cs, std::string& error) {
    if (gif_ == nullptr && !write_header(frame.palette, error)) return false;
    GraphicsControlBlock control{};
    // Earlier pixels stay on screen, which is what lets a frame carry only the rectangle that
    // changed.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    // The format stores the delay in 16 bits: 70000 becomes 65535, about 655 seconds, and the rest
    // is dropped.
    control.DelayTime = static_cast<int>(std::min<uint32_t>(delay_cs, 0xFFFF));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK) {
        error = failure("frame", gif_->Error);
        return false;
    }
    // A null table makes the frame use the global one and saves 768 bytes of colours.
    ColorMapObject* local = frame.palette == global_ ? nullptr : colour_map(frame.palette);
    // giflib 5.2 forgets the previous frame's copy of its local table, unfreed,
    // when the next frame has none.
    if (local == nullptr && gif_->Image.ColorMap != nullptr) {
        GifFreeMapObject(gif_->Image.ColorMap);
        gif_->Image.ColorMap = nullptr;
    }
    const bool described = EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, local) == GIF_OK;
    if (local != nullptr) GifFreeMapObject(local);
    if (!described) {
        error = failure("frame", gif_->Error);
        return false;
    }
    // EGifPutLine takes a line it may modify, so rows are copied out of the const frame. The
    // rectangle must lie inside the picture, as nothing here checks it.
    std::vector<GifPixelType> row(static_cast<size_t>(rect.width));
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const uint8_t* from = frame.pixels.data() + static_cast<size_t>(y * SCREEN_WIDTH + rect.left);
        std::copy(from, from + rect.width, row.begin());
        if (EGifPutLine(gif_, row.data(), rect.width) != GIF_OK) {
            error = failure("frame", gif_->Error);
            return false;
        }
    }
    ++frames_;
    return true;
}

bool GifFile::close(std::string& error) {
    if (file_ == nullptr) return true;
    int code = 0;
    // A file closed before its first frame is a GIF of no frames.
    if (gif_ == nullptr && !write_header(global_, error)) {
        discard();
        return false;
    }
    const bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
    gif_ = nullptr;
    const bool flushed = std::fclose(file_) == 0;
    file_ = nullptr;
    // stdio buffers its output, so a full disk may show up only in fclose; all three results must
    // be good.
    if (closed && flushed && !write_failed_) return true;
    error = failure("end", code);
    return false;
}
