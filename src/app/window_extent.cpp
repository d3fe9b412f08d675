// Besides the surface's creation, the one file that includes SDL's system window header and with it
// X11's: X11 defines macros (None, Status, Bool) that would clash with the rest of the game.
#include "app/window_extent.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace gf::app {

std::optional<window::PixelSize> real_window_size(const window::Window& window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window.sdl(), &info) != SDL_TRUE)
        return std::nullopt;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
            return std::nullopt;
        if (attributes.width <= 0 || attributes.height <= 0)
            return std::nullopt;
        return window::PixelSize{static_cast<std::uint32_t>(attributes.width),
                                 static_cast<std::uint32_t>(attributes.height)};
    }
#endif
    return std::nullopt;
}

void adopt_window_size(window::Window& window, window::PixelSize size) {
    SDL_SetWindowSize(window.sdl(), static_cast<int>(size.width), static_cast<int>(size.height));
}

void hide_window(window::Window& window) {
    SDL_HideWindow(window.sdl());
    SDL_PumpEvents();
}

}  // namespace gf::app
