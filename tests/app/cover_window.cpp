/*
 * Makes and owns a one-colour X window on a connection of its own. make opens the display and
 * creates the window unmapped, show and hide map and unmap it and wait for the server each time,
 * and the Connection destructor destroys the window and closes the display when the CoverWindow
 * goes. Xlib's types appear only in this file, so the header declares Connection without them.
 */
#include "cover_window.h"

// Xlib last: its macros (None, Bool, Status) clash with names in other headers.
#include <X11/Xlib.h>

namespace gf::app::test {

struct CoverWindow::Connection {
    Display* display = nullptr;
    Window window = 0;
    ~Connection() {
        // A failed XOpenDisplay leaves display null, so the Connection dropped by make's early
        // return destroys nothing.
        if (display == nullptr)
            return;
        if (window != 0)
            XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
};

CoverWindow::CoverWindow(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}
CoverWindow::CoverWindow(CoverWindow&&) noexcept = default;
CoverWindow::~CoverWindow() = default;

std::optional<CoverWindow> CoverWindow::make(const std::string& display, ScreenRect rect, std::uint32_t rgb,
                                             std::string* error) {
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(display.c_str());
    if (connection->display == nullptr) {
        *error = "could not open the X display " + display;
        return std::nullopt;
    }
    Display* x = connection->display;
    const int screen = DefaultScreen(x);
    // On Xvfb's TrueColor visual of depth 24 a pixel value is the colour itself.
    XSetWindowAttributes attributes{};
    // With override_redirect no window manager may move or decorate it, so it lands exactly at
    // rect.
    attributes.override_redirect = True;
    attributes.background_pixel = rgb;
    connection->window =
        XCreateWindow(x, RootWindow(x, screen), rect.x, rect.y, static_cast<unsigned>(rect.width),
                      static_cast<unsigned>(rect.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    // The sync lets the server finish creating the window before make returns, so a later show
    // acts on a window that exists.
    XSync(x, False);
    return CoverWindow(std::move(connection));
}

void CoverWindow::show() {
    // XMapRaised also puts the window on top of the stacking order, so it covers the game's
    // window.
    XMapRaised(connection_->display, connection_->window);
    XSync(connection_->display, False);
}

void CoverWindow::hide() {
    XUnmapWindow(connection_->display, connection_->window);
    XSync(connection_->display, False);
}

}  // namespace gf::app::test
