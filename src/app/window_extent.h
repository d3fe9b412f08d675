// The size the window system really gave the game's window, for when SDL's own figure is wrong.
//
// SDL reports a window that asked for borderless fullscreen as the size of the whole screen at once,
// whether or not the window system granted it. Without a window manager, or with one that refuses,
// the window keeps its old size: the GUI layer would then lay out for the screen, draw into a
// screen-sized frame that the GPU shrinks (or stretches) into the window, and take pointer positions in
// the window's own pixels, so no click would land where it is drawn. Asking the window system
// settles it.
#pragma once

#include "platform/window/window.h"

#include <optional>

namespace gf::app {

// The window's real size in pixels on X11; nothing elsewhere (on Wayland the compositor's size is the
// one SDL reports) or when the window system cannot say.
std::optional<window::PixelSize> real_window_size(const window::Window& window);

// Tells SDL the window's real size once it is windowed again: leaving a fullscreen that was never
// granted changes nothing on the screen, so the window system sends no resize for SDL to learn from.
void adopt_window_size(window::Window& window, window::PixelSize size);

// Takes the window off the screen at once: the GPU's teardown after the last frame takes a moment
// on a software adapter, and the player should not watch a frozen window while it runs.
void hide_window(window::Window& window);

}  // namespace gf::app
