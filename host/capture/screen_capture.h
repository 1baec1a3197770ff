// SPDX-License-Identifier: MIT
// A capture of what the screen shows, as an animated GIF: the host offers
// the screen at moments of its clock, and the capture keeps what a display
// refreshing 50 times a second would show. GIF delays count hundredths of a
// second, and browsers show a delay under 2 as 10, so 50 frames a second is
// the most a GIF plays as it was made: at every 20 ms tick the frame is the
// newest picture then, a picture that came and went between two ticks is
// never seen, and each frame lasts until a tick shows another, so the
// capture plays at the pace the pictures came. Only the changed rectangle
// of a frame is stored. A capture ends at a size or length limit with a
// message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/capture/capture_frame.h"
#include "host/capture/gif_file.h"
#include "host/render/console_font.h"

// The shortest delay every browser shows as it is, in hundredths of a second.
constexpr uint32_t SHORTEST_FRAME_CS = 2;

struct CaptureLimits {
    uint64_t bytes = 64ull * 1024 * 1024;     // the file's size
    uint64_t milliseconds = 30ull * 60 * 1000;  // its playing time
};

class ScreenCapture {
public:
    explicit ScreenCapture(const ConsoleFont& font, CaptureLimits limits = {});

    // Opens the file at time_ms of the host's clock (any origin, never
    // going back); the screen now is the first picture. False with a message.
    bool start(const std::string& path, uint64_t time_ms, std::string& error);
    bool capturing() const { return gif_.is_open(); }
    const std::string& path() const { return path_; }

    // At time_ms the screen shows what the machine holds. False when the capture ended
    // here, at a limit or a failed write: message() says why.
    bool offer(uint64_t time_ms);
    // The screen now is the last picture, which lasts until time_ms (at
    // least one shortest frame);
    // the file is completed. False with the message when that failed; true
    // when no capture runs.
    bool finish(uint64_t time_ms);

    // Why the capture ended, or how it went: "ostrl115-0001.gif: 12 frames, 3.4 s, 45 KB".
    const std::string& message() const { return message_; }
    // The capture ended because a write failed.
    bool failed() const { return failed_; }
    uint64_t frames() const { return gif_.frames(); }
    uint64_t bytes() const { return gif_.bytes(); }

private:
    // The picture that is newest at tick_cs, when it differs from the frame's.
    bool show_at_tick(uint64_t tick_cs);
    // The first tick at or after the newest picture came.
    uint64_t newest_tick() const;
    // Writes the frame to last until end_cs.
    bool write_frame(uint64_t end_cs);
    bool end_at_limit();
    void summarise(const std::string& why);

    const ConsoleFont& font_;
    CaptureLimits limits_;
    GifFile gif_;
    std::string path_;
    std::string message_;
    // The picture of the frame being timed (from frame_cs_ on), the last
    // frame written (which the next is drawn over), the newest picture
    // offered (since newest_cs_) and the one being looked at.
    std::unique_ptr<CaptureFrame> frame_ = std::make_unique<CaptureFrame>();
    std::unique_ptr<CaptureFrame> written_ = std::make_unique<CaptureFrame>();
    std::unique_ptr<CaptureFrame> newest_ = std::make_unique<CaptureFrame>();
    std::unique_ptr<CaptureFrame> offered_ = std::make_unique<CaptureFrame>();
    bool has_written_ = false;
    bool failed_ = false;
    uint64_t origin_ms_ = 0;
    uint64_t frame_cs_ = 0;
    uint64_t newest_cs_ = 0;
    uint64_t written_cs_ = 0;  // playing time of the frames written
};
