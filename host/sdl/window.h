// SPDX-License-Identifier: MIT
// The SDL window that shows the emulated screen, 4:3 like a monitor.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "host/render/screen_render.h"

// How the window draws. Auto takes the graphics driver where there is a GPU
// and the driver is not itself a software rasterizer, which costs several
// times what SDL's own software renderer does for this picture.
enum class RendererChoice { Auto, Accelerated, Software };

// The smallest window: the 640 x 400 text screen needs every pixel column.
constexpr int SMALLEST_WINDOW_WIDTH = 640;
constexpr int SMALLEST_WINDOW_HEIGHT = 480;

// The largest 4:3 area that fits in width x height, centred.
SDL_Rect picture_area(int width, int height);

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // False with a one-line message when there is no display to open a window on.
    bool open(int scale, bool fullscreen, RendererChoice renderer, std::string& error);
    void show(const RgbFrame& frame);
    void set_title(const std::string& title);
    void toggle_fullscreen();
    // The 4:3 picture inside the window, in window coordinates (the rest is
    // black borders).
    SDL_Rect picture() const;
    // How often the display shows a new picture; 60 when it does not say.
    int refresh_rate() const;

private:
    bool create_renderer(RendererChoice renderer, std::string& error);
    void destroy_renderer();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_width_ = 0;
    int texture_height_ = 0;
    std::string title_;
};
