// The window manager's close button, for a server without a window manager: an X client of the test's
// own sends the window the WM_PROTOCOLS message carrying WM_DELETE_WINDOW, which is all a window
// manager does when the player closes a window that takes part in that protocol.
#pragma once

#include <string>

namespace gf::app::test {

// Asks `window` (an X window id as xdotool prints it) on `display` (":99") to close. Empty once the
// server has the message; otherwise what went wrong, which includes a window that does not say it takes
// WM_DELETE_WINDOW (a window manager would kill such a client rather than ask it).
std::string ask_window_to_close(const std::string& display, const std::string& window);

}  // namespace gf::app::test
