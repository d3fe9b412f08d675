// The window's handles in the window system's own terms, for the few things SDL does not do for us:
// the GPU surface needs them, and on X11 the window's real size comes from the server itself.
#pragma once

#include "platform/window/window.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gf::window {

struct NativeWindow {
    enum class System { X11, Wayland };
    System system = System::X11;
    void* display = nullptr;       // Display* on X11, wl_display* on Wayland
    std::uint64_t x11_window = 0;  // the X11 window id
    void* wayland_surface = nullptr;
};

Result<NativeWindow, std::string> native_window(SDL_Window* window);

// Makes the loss of the window's X connection (the server ends, as at a logout, or the connection
// breaks) end the program as `end_if_display_gone` does (window.h), from whichever thread noticed it.
// Xlib's own handler would call exit(), whose static destructors (the logger's among them) then run
// under the threads that still work; Xlib keeps one such handler for the whole process, and it must
// not return. Nothing on Wayland. Called again, it watches the newer window's connection.
void end_on_display_loss(SDL_Window* window);

// The connection `end_if_display_gone` looks at, by its socket, and the display's name for the line:
// what `end_on_display_loss` gives it, and what a test gives it of its own.
void watch_display_connection(int socket, const char* name);
// The window closes its connection: from now on nothing is watched.
void stop_watching_display_connection();

// The size the X server really gave the window; nothing on Wayland (there the compositor's size is the
// one SDL reports) or when the server cannot say.
std::optional<PixelSize> system_window_size(SDL_Window* window);

}  // namespace gf::window
