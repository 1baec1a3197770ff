// The SDL window that shows the emulated screen, 4:3 like a monitor.
#pragma once

#include <SDL.h>

#include <string>

#include "host/render/screen_render.h"

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // False with a one-line message when there is no display to open a window on.
    bool open(int scale, bool fullscreen, std::string& error);
    void show(const RgbFrame& frame);
    void set_title(const std::string& title);
    void toggle_fullscreen();
    // The size in window coordinates of the 4:3 picture inside the window
    // (the rest is black borders).
    void picture_size(int& width, int& height) const;

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_width_ = 0;
    int texture_height_ = 0;
    std::string title_;
};
