// SPDX-License-Identifier: MIT
// An animated GIF written frame by frame through giflib, as it goes, so that
// a long capture never holds more than one frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/capture/capture_frame.h"

struct GifFileType;

class GifFile {
public:
    GifFile() = default;
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
    ~GifFile();

    // Creates the file of a 320 x 200 GIF that loops for ever. False with
    // a message naming the file.
    bool open(const std::string& path, std::string& error);
    bool is_open() const { return file_ != nullptr; }
    // The rectangle of frame, drawn over the frames before it and shown for
    // delay_cs hundredths of a second. The first frame's palette is the
    // global colour table; a later frame whose palette differs from it
    // carries its own.
    bool put(const CaptureFrame& frame, const CaptureRect& rect, uint32_t delay_cs, std::string& error);
    // Writes the trailer and closes the file.
    bool close(std::string& error);
    uint64_t bytes() const { return bytes_; }
    uint64_t frames() const { return frames_; }

private:
    static int write_bytes(GifFileType* gif, const uint8_t* data, int length);
    bool write_header(const CapturePalette& global, std::string& error);
    std::string failure(const char* what, int code) const;
    void discard();

    GifFileType* gif_ = nullptr;
    std::FILE* file_ = nullptr;
    std::string path_;
    CapturePalette global_{};
    uint64_t bytes_ = 0;
    uint64_t frames_ = 0;
    bool write_failed_ = false;
};
