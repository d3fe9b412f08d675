// The only file that includes SDL's system window header, and with it X11's: X11 defines macros such
// as None, Status and Bool that would collide with the rest of the program, so they go at once.
#include "platform/window/native.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#undef None
#undef Status
#undef Bool
#undef Success
#undef Always

namespace gf::window {

namespace {

bool read_info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE;
}

}  // namespace

Result<NativeWindow, std::string> native_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!read_info(window, info))
        return Err(std::string("could not read the window's system handles: ") + SDL_GetError());
    NativeWindow native;
    switch (info.subsystem) {
        case SDL_SYSWM_X11:
            native.system = NativeWindow::System::X11;
            native.display = info.info.x11.display;
            native.x11_window = static_cast<std::uint64_t>(info.info.x11.window);
            return native;
        case SDL_SYSWM_WAYLAND:
            native.system = NativeWindow::System::Wayland;
            native.display = info.info.wl.display;
            native.wayland_surface = info.info.wl.surface;
            return native;
        default:
            return Err(std::string("the window system is neither X11 nor Wayland"));
    }
}

std::optional<PixelSize> system_window_size(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!read_info(window, info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return std::nullopt;
    if (attributes.width <= 0 || attributes.height <= 0)
        return std::nullopt;
    return PixelSize{static_cast<std::uint32_t>(attributes.width),
                     static_cast<std::uint32_t>(attributes.height)};
}

}  // namespace gf::window
