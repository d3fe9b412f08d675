// The only file that includes SDL's system window header, and with it X11's: X11 defines macros such
// as None, Status and Bool that would collide with the rest of the program, so they go at once.
#include "platform/window/native.h"

#include "base/write_in_flight.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#undef None
#undef Status
#undef Bool
#undef Success
#undef Always

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace gf::window {

namespace {

bool read_info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE;
}

// The X connection being watched and the display's name for the line, kept where any thread may read
// them without Xlib: the socket's number and a copy of the name.
std::atomic<int> watched_socket{-1};
char watched_name[128] = "";

// How long a lost display lets a save in flight finish. A save takes milliseconds; one that waits for
// another program's lock on the save file is cut short, and its temporary goes at the next start.
constexpr std::chrono::milliseconds kWriteWait{1000};

// Set by the first thread that ends the program for a lost display.
std::atomic<bool> ending{false};

// Ends the program for a lost display, once a save in flight is done. Nothing here takes a lock that
// another thread may hold (no logger, no stdio), so it may end the program from any thread. A second
// thread that finds the display gone meanwhile waits for the first to end it: one line, one status.
[[noreturn]] void end_for_lost_display() {
    if (ending.exchange(true)) {
        while (true)
            ::pause();
    }
    wait_for_writes_in_flight(kWriteWait);
    char line[256];
    int length = std::snprintf(
        line, sizeof line, "Error: lost the connection to the display \"%s\": the game ends\n", watched_name);
    length = std::clamp(length, 0, static_cast<int>(sizeof line) - 1);
    if (length > 0 && line[length - 1] != '\n')
        line[length - 1] = '\n';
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

// What Xlib calls once it finds the connection gone; it must not return.
int on_lost_connection(Display*) {
    end_for_lost_display();
}

}  // namespace

void end_on_display_loss(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!read_info(window, info) || info.subsystem != SDL_SYSWM_X11)
        return;
    watch_display_connection(ConnectionNumber(info.info.x11.display), DisplayString(info.info.x11.display));
    XSetIOErrorHandler(on_lost_connection);
}

void watch_display_connection(int socket, const char* name) {
    watched_socket = -1;
    std::snprintf(watched_name, sizeof watched_name, "%s", name != nullptr ? name : "");
    watched_socket = socket;
}

void stop_watching_display_connection() {
    watched_socket = -1;
}

void end_if_display_gone() {
    const int socket = watched_socket.load();
    if (socket < 0)
        return;
    // The server's end closed: the kernel says so at once, data still unread or not, without a word
    // through the connection itself (which belongs to the thread that uses Xlib).
    pollfd connection{socket, POLLRDHUP, 0};
    while (::poll(&connection, 1, 0) < 0) {
        if (errno != EINTR)
            return;
    }
    if ((connection.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
        end_for_lost_display();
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
