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

// The size the X server really gave the window; nothing on Wayland (there the compositor's size is the
// one SDL reports) or when the server cannot say.
std::optional<PixelSize> system_window_size(SDL_Window* window);

}  // namespace gf::window
