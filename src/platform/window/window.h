// The game's one window, through SDL2.
//
//   auto window = gf::window::Window::open({.title = "Glimmerfen", .app_id = "Glimmerfen", ...});
//   if (!window) fail(window.error());
//
// Sizes are logical pixels (the window is asked for 1920 by 1080); `drawable_size` is the size in
// physical pixels of what the GPU draws into, and `scale_factor` the ratio of the two. The window can
// switch between borderless fullscreen and windowed mode at any time. SDL's video subsystem lives as
// long as the window; there is one window per program.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <string>

struct SDL_Window;

namespace gf::window {

enum class WindowMode { Windowed, BorderlessFullscreen };

struct WindowOptions {
    std::string title;
    // The desktop's name for the application (X11 WM_CLASS, Wayland app id).
    std::string app_id;
    int width = 1920;
    int height = 1080;
    WindowMode mode = WindowMode::BorderlessFullscreen;
    bool resizable = true;
};

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(PixelSize, PixelSize) = default;
};

class Window {
public:
    static Result<Window, std::string> open(const WindowOptions& options);

    Window(Window&& other) noexcept;
    Window& operator=(Window&& other) noexcept;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    SDL_Window* sdl() const { return window_; }
    std::uint32_t id() const;

    PixelSize logical_size() const;
    PixelSize drawable_size() const;
    float scale_factor() const;

    WindowMode mode() const;
    Result<Ok, std::string> set_mode(WindowMode mode);

private:
    explicit Window(SDL_Window* window) : window_(window) {}
    SDL_Window* window_ = nullptr;
};

}  // namespace gf::window
