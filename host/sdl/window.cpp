// SPDX-License-Identifier: MIT
#include "host/sdl/window.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

constexpr int DEFAULT_REFRESH_RATE = 60;

// The graphics driver's own name for itself, once a GL renderer is made.
std::string gl_renderer_string() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned GL_RENDERER = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(GL_RENDERER) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

bool rasterizes_in_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    const std::string name = gl_renderer_string();
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
           name.find("Software Rasterizer") != std::string::npos;
}

// Without a DRM render node there is no GPU for GL to use: asking for a GL
// renderer would only start a software rasterizer (and its threads).
bool has_gpu_render_node() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

int software_renderer_index() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) return i;
    }
    return -1;
}

}  // namespace

SDL_Rect picture_area(int width, int height) {
    int picture_width = std::min(width, height * 4 / 3);
    int picture_height = picture_width * 3 / 4;
    picture_width = std::max(picture_width, 1);
    picture_height = std::max(picture_height, 1);
    return SDL_Rect{(width - picture_width) / 2, (height - picture_height) / 2, picture_width, picture_height};
}

Window::~Window() {
    destroy_renderer();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::open(int scale, bool fullscreen, RendererChoice renderer, std::string& error) {
    // Sharp pixels, and never wait for the display's vertical sync.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // The software renderer draws straight into the window's shared memory,
    // not through a GL texture of the window's size.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Where no Wayland compositor can be reached, SDL's Wayland driver would
    // only say so on standard error before the message that matters:
    // try the others.
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && SDL_getenv("XDG_RUNTIME_DIR") == nullptr) {
        std::string others;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const std::string name = SDL_GetVideoDriver(i);
            if (name != "wayland") others += (others.empty() ? "" : ",") + name;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // window nobody can see is no window, unless asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        const char* const display = SDL_getenv("DISPLAY");
        error = display != nullptr && *display != 0
                    ? std::string("no display to open a window on (the display ") + display + " cannot be reached)"
                    : "no display to open a window on (DISPLAY is not set)";
        return false;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Ostrel Life", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                               240 * scale, flags);
    if (window_ == nullptr) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return false;
    }
    SDL_SetWindowMinimumSize(window_, SMALLEST_WINDOW_WIDTH, SMALLEST_WINDOW_HEIGHT);
    return create_renderer(renderer, error);
}

bool Window::create_renderer(RendererChoice renderer, std::string& error) {
    if (renderer == RendererChoice::Accelerated || (renderer == RendererChoice::Auto && has_gpu_render_node())) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (renderer_ != nullptr && renderer == RendererChoice::Auto && rasterizes_in_software(renderer_))
            destroy_renderer();
    }
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, software_renderer_index(), 0);
    if (renderer_ == nullptr) {
        error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
        return false;
    }
    return true;
}

void Window::destroy_renderer() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
}

void Window::show(const RgbFrame& frame) {
    if (texture_ == nullptr || texture_width_ != frame.width || texture_height_ != frame.height) {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        // The window's own format: SDL's software renderer stretches such a
        // texture straight into the window, where RGB24 would go through its
        // slow converting blitter.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                     frame.height);
        texture_width_ = frame.width;
        texture_height_ = frame.height;
        if (texture_ == nullptr) return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    const uint8_t* in = frame.rgb.data();
    for (int y = 0; y < frame.height; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < frame.width; ++x, in += 3) out[x] = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    }
    SDL_UnlockTexture(texture_);
    // Both the 320 x 200 picture and the 640 x 400 text screen fill the
    // same 4:3 area: a monitor of the time stretched them alike.
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect area = picture_area(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &area);
    SDL_RenderPresent(renderer_);
}

void Window::set_title(const std::string& title) {
    // A paused field keeps its title: no message to the display for it.
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title.c_str());
}

void Window::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

SDL_Rect Window::picture() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return picture_area(width, height);
}

int Window::refresh_rate() const {
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return DEFAULT_REFRESH_RATE;
    return mode.refresh_rate;
}
