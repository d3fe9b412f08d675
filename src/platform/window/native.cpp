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

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace gf::window {

namespace {

bool read_info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE;
}

// Xlib calls this once it finds the connection gone; the process must end here. Nothing below takes a
// lock another thread may hold (no logger, no stdio): a formatted line and two system calls.
int end_for_lost_display(Display* display) {
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    char line[256];
    int length =
        std::snprintf(line, sizeof line, "Error: lost the connection to the display \"%s\": the game ends\n",
                      name != nullptr ? name : "");
    if (length < 0)
        length = 0;
    if (static_cast<std::size_t>(length) >= sizeof line) {
        line[sizeof line - 2] = '\n';
        length = sizeof line - 1;
    }
    for (int written = 0; written < length;) {
        const ssize_t n = ::write(STDERR_FILENO, line + written, static_cast<std::size_t>(length - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<int>(n);
    }
    ::_exit(kDisplayLostStatus);
}

}  // namespace

void end_on_display_loss() {
    XSetIOErrorHandler(end_for_lost_display);
}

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
