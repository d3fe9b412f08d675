#include "platform/window/window.h"

#include "platform/window/native.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace gf::window {
namespace {

std::string sdl_error(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

// The video drivers whose windows the GPU can present to (native.h).
bool drawable_driver(const char* name) {
    return name != nullptr && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

// Which display a player's start tried, for the message that none could be opened.
std::string display_tried() {
    const char* display = std::getenv("DISPLAY");
    std::string text = display != nullptr && *display != '\0' ? "DISPLAY is \"" + std::string(display) + "\""
                                                              : std::string("DISPLAY is not set");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0')
        text += ", WAYLAND_DISPLAY is \"" + std::string(wayland) + "\"";
    return text;
}

// The video driver the player asked for by name: SDL then tries that one alone, so the display is
// not what failed.
const char* driver_asked_for() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && *driver != '\0' ? driver : nullptr;
}

std::string driver_text(const char* driver) {
    return "SDL_VIDEODRIVER is \"" + std::string(driver) + "\"";
}

std::string no_display_text() {
    if (const char* driver = driver_asked_for())
        return " (" + driver_text(driver) + ")";
    return " (no display could be opened: " + display_tried() + ")";
}

}  // namespace

float fit_scale(PixelSize logical, PixelSize frame) {
    if (logical.width == 0 || logical.height == 0 || frame.width == 0 || frame.height == 0)
        return 1.0f;
    const double across = static_cast<double>(frame.width) / logical.width;
    const double down = static_cast<double>(frame.height) / logical.height;
    return static_cast<float>(std::min(across, down));
}

PixelSize clamp_to_texture_limit(PixelSize drawable, std::uint32_t largest_side) {
    return {std::min(drawable.width, largest_side), std::min(drawable.height, largest_side)};
}

void name_application(const std::string& app_id) {
    // SDL's X11 and Wayland back ends take the desktop name from these when a window is created.
    setenv("SDL_VIDEO_X11_WMCLASS", app_id.c_str(), 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", app_id.c_str(), 1);
}

Result<Window, std::string> Window::open(const WindowOptions& options) {
    // SDL's own table, not the environment: the name the sound server is told.
    SDL_SetHint(SDL_HINT_APP_NAME, options.app_id.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Err(sdl_error("could not start the window system") + no_display_text());
    // When neither X11 nor Wayland answers, SDL falls back to drivers that draw nowhere (offscreen,
    // dummy); a window from them has no handles for the GPU, so that is the same as no display.
    if (!drawable_driver(SDL_GetCurrentVideoDriver())) {
        const char* driver = driver_asked_for();
        std::string error =
            driver != nullptr
                ? "could not open a window: the game cannot draw into the video driver " +
                      std::string(SDL_GetCurrentVideoDriver()) + " (" + driver_text(driver) + ")"
                : "could not open a window: no display could be opened (" + display_tried() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return Err(std::move(error));
    }

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (options.mode == WindowMode::BorderlessFullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (window == nullptr) {
        std::string error = sdl_error("could not create the window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return Err(std::move(error));
    }
    // SDL's X11 driver leaves the loss of its connection to Xlib, whose default exit() would run the
    // process's destructors under its other threads.
    end_on_display_loss(window);
    return Window(window);
}

Window::Window(Window&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)),
      real_size_(other.real_size_),
      refused_since_(other.refused_since_) {}

Window& Window::operator=(Window&& other) noexcept {
    std::swap(window_, other.window_);
    std::swap(real_size_, other.real_size_);
    std::swap(refused_since_, other.refused_since_);
    return *this;
}

Window::~Window() {
    if (window_ == nullptr)
        return;
    stop_watching_display_connection();
    SDL_DestroyWindow(std::exchange(window_, nullptr));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::uint32_t Window::id() const {
    return SDL_GetWindowID(window_);
}

PixelSize Window::sdl_size() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return {static_cast<std::uint32_t>(std::max(width, 0)), static_cast<std::uint32_t>(std::max(height, 0))};
}

PixelSize Window::drawable_size() const {
    // An ungranted request's screen-sized figure is no size of this window: a surface configured to it
    // would be squeezed into the real one, and no single scale maps the layout onto both.
    if (std::optional<PixelSize> real = ungranted_size())
        return *real;
    // With external GPU surfaces SDL reports the drawable through the window's pixel size.
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    return {static_cast<std::uint32_t>(std::max(width, 0)), static_cast<std::uint32_t>(std::max(height, 0))};
}

std::optional<PixelSize> Window::ungranted_size() const {
    if (!real_size_ || mode() != WindowMode::BorderlessFullscreen || *real_size_ == sdl_size())
        return std::nullopt;
    return real_size_;
}

PixelSize Window::logical_size() const {
    return ungranted_size().value_or(sdl_size());
}

bool Window::refresh(std::chrono::steady_clock::time_point now) {
    // A round trip to the X server, so only while it can matter.
    real_size_ = mode() == WindowMode::BorderlessFullscreen ? system_window_size(window_) : std::nullopt;
    std::optional<PixelSize> real = ungranted_size();
    if (!real) {
        refused_since_.reset();
        return false;
    }
    if (!refused_since_)
        refused_since_ = now;
    if (now - *refused_since_ <= kFullscreenGrace)
        return false;
    refused_since_.reset();
    if (auto changed = set_mode(WindowMode::Windowed); !changed)
        spdlog::error("{}", changed.error());
    // Leaving a fullscreen that was never granted changes nothing on the screen, so the window system
    // sends no resize for SDL to learn the window's size from.
    SDL_SetWindowSize(window_, static_cast<int>(real->width), static_cast<int>(real->height));
    spdlog::info("fullscreen was not granted: the window stays windowed at {}x{}", real->width, real->height);
    return true;
}

void Window::hide() {
    SDL_HideWindow(window_);
    SDL_PumpEvents();
}

float Window::scale_factor() const {
    return fit_scale(logical_size(), drawable_size());
}

bool Window::hidden() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

WindowMode Window::mode() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0 ? WindowMode::BorderlessFullscreen
                                                                      : WindowMode::Windowed;
}

Result<Ok, std::string> Window::set_mode(WindowMode mode) {
    refused_since_.reset();
    Uint32 flags = mode == WindowMode::BorderlessFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    if (SDL_SetWindowFullscreen(window_, flags) != 0)
        return Err(sdl_error("could not change the window mode"));
    return Ok{};
}

}  // namespace gf::window
