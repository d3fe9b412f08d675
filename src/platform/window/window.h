// The game's one window, through SDL2.
//
//   auto window = gf::window::Window::open({.title = "Glimmerfen", .app_id = "Glimmerfen", ...});
//   if (!window) fail(window.error());
//
// Sizes are logical pixels (the window is asked for 1920 by 1080); `drawable_size` is the size in
// physical pixels of what the GPU draws into, and `scale_factor` the one ratio of the two that fits the
// whole logical size into it (`fit_scale`). The window can
// switch between borderless fullscreen and windowed mode at any time. SDL's video subsystem lives as
// long as the window; there is one window per program.
//
// SDL reports a window that asked for borderless fullscreen as the size of the whole screen at once,
// whether or not the window system granted it. Without a window manager, or with one that refuses,
// the window keeps its old size, and pointer positions come in the window's own pixels. So while such a
// request stands ungranted, both `logical_size` and `drawable_size` are the window's real size (asked of
// the X server by `refresh`, once a frame): what is drawn is where it is clicked, and the GPU draws no
// screen-sized frame into a smaller window. A request still ungranted `kFullscreenGrace` after it was
// first seen is given up, and the window goes windowed at its real size.
#pragma once

#include "base/result.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;

namespace gf::window {

// How long a window manager may take to make the window fullscreen before the window stops waiting.
inline constexpr std::chrono::milliseconds kFullscreenGrace{500};

// The exit status of a program whose display went away: the status of every other failure of the
// window.
inline constexpr int kDisplayLostStatus = 1;

// Ends the program when the window's display has gone away (its X server ended, as at a logout, or the
// connection broke): one line on standard error, "Error: lost the connection to the display …", and
// status `kDisplayLostStatus`, running none of the process's destructors, since other threads still
// work. Returns when the display is there, on Wayland, and while no window is open. Any thread may
// ask: it looks at the connection's socket only. Xlib's loss of the connection ends the program the
// same way; this is for whoever sees the loss first in other terms (the GPU's surface or device lost).
// A save in flight (base/write_in_flight.h) is let finish first, for up to a second; one that takes
// longer is cut short before its rename, so the save on disk is the old one or the new one, never a
// part, and the temporary goes at the next start.
void end_if_display_gone();

enum class WindowMode { Windowed, BorderlessFullscreen };

struct WindowOptions {
    std::string title;
    // The application's name as SDL hands it on (to the sound server, among others); the window's
    // desktop name comes from `name_application`, which `main` calls with the same name.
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

// The one scale that maps a logical size into a frame: the smaller of the two sides' ratios, so that
// everything laid out lands inside the frame even when the frame was cut to the GPU's largest texture
// in one direction only. 1 while either size is empty.
float fit_scale(PixelSize logical, PixelSize frame);

// A drawable size cut to the GPU's largest texture side; an empty side stays empty (nothing is drawn).
PixelSize clamp_to_texture_limit(PixelSize drawable, std::uint32_t largest_side);

// Gives the application its desktop name (X11 WM_CLASS, Wayland app id) for every window made later.
// SDL reads that name from the environment, so this writes the environment: call it first thing in
// `main`, before any thread starts. A write there while another thread reads a variable (the save's
// folder, the logger's level, a driver's settings) may move the environment under that thread.
void name_application(const std::string& app_id);

class Window {
  public:
    // Without X11 or Wayland to draw into the error says that no display could be opened and names
    // the DISPLAY (and WAYLAND_DISPLAY) it tried; with a video driver asked for by name
    // (SDL_VIDEODRIVER), it names that instead, which is then the only driver tried.
    static Result<Window, std::string> open(const WindowOptions& options);

    Window(Window&& other) noexcept;
    Window& operator=(Window&& other) noexcept;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    SDL_Window* sdl() const { return window_; }
    std::uint32_t id() const;

    // The size to lay out for, in the pointer's coordinates (see above).
    PixelSize logical_size() const;
    // What the GPU draws into: SDL's figure, the window's real size while a fullscreen request stands
    // ungranted.
    PixelSize drawable_size() const;
    // `fit_scale` of the logical and the drawable size.
    float scale_factor() const;

    // Once a frame, before the sizes are read: takes the window's real size from the window system and
    // gives up a fullscreen request still ungranted after the grace. True when it gave one up.
    bool refresh(std::chrono::steady_clock::time_point now);

    // Whether the window is off the screen, hidden or minimised, as SDL's flags say (a minimised window
    // on X11 is unmapped but keeps its size, so its drawing area tells nothing).
    bool hidden() const;

    WindowMode mode() const;
    Result<Ok, std::string> set_mode(WindowMode mode);

    // Takes the window off the screen at once (the GPU's teardown after the last frame takes a moment
    // on a software adapter, and nobody should watch a frozen window while it runs).
    void hide();

  private:
    explicit Window(SDL_Window* window) : window_(window) {}
    PixelSize sdl_size() const;
    // The real size while a fullscreen request stands that the window system has not granted.
    std::optional<PixelSize> ungranted_size() const;

    SDL_Window* window_ = nullptr;
    std::optional<PixelSize> real_size_;
    std::optional<std::chrono::steady_clock::time_point> refused_since_;
};

}  // namespace gf::window
