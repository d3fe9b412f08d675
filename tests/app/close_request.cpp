/*
 * Does a window manager's close button on a bare X server. It opens a connection, checks that the
 * target lists WM_DELETE_WINDOW among its WM_PROTOCOLS, and sends the ClientMessage a window
 * manager would send. It returns an empty string on success and a reason otherwise, and it closes
 * the connection on every return after the open.
 */
#include "close_request.h"

#include <cstdlib>

// Xlib last: its macros (None, Bool, Status) clash with names in other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gf::app::test {

std::string ask_window_to_close(const std::string& display, const std::string& window) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr)
        return "could not open the X display " + display;
    // Base 10 reads the decimal ids xdotool prints; text that is not a number gives 0.
    const Window target = std::strtoul(window.c_str(), nullptr, 10);
    const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(x, "WM_DELETE_WINDOW", False);

    Atom* listed = nullptr;
    int count = 0;
    bool takes_delete = false;
    // A zero return means the property is absent, which leaves takes_delete false.
    if (XGetWMProtocols(x, target, &listed, &count) != 0) {
        for (int i = 0; i < count; ++i)
            takes_delete = takes_delete || listed[i] == delete_window;
        XFree(listed);
    }
    if (!takes_delete) {
        XCloseDisplay(x);
        return "window " + window + " does not list WM_DELETE_WINDOW in its WM_PROTOCOLS";
    }

    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = target;
    message.xclient.message_type = protocols;
    message.xclient.format = 32;
    // With format 32, data.l holds longs: the protocol atom first, then the timestamp, as the
    // ICCCM lays out this message.
    message.xclient.data.l[0] = static_cast<long>(delete_window);
    message.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(x, target, False, NoEventMask, &message);
    // The sync pushes the event to the server before the connection closes.
    XSync(x, False);
    XCloseDisplay(x);
    return sent != 0 ? "" : "the X server refused to pass the message on";
}

}  // namespace gf::app::test
