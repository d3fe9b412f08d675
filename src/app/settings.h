// The GUI layer's settings for the game's window: the application id "Glimmerfen" (also the window
// title), the four embedded faces in their order, "Inconsolata" Light at 24 as the default text, and
// a 1920 by 1080 window opening borderless fullscreen. Drawing is always anti-aliased and presenting
// always waits for vsync in the GUI layer.
#pragma once

#include "platform/ui/application.h"

namespace gf::app {

inline constexpr std::string_view kApplicationId = "Glimmerfen";
// The colour behind everything, the same as the shaders' BACKGROUND.
inline constexpr WGPUColor kBackground{0.002, 0.002, 0.004, 1.0};

ui::Settings window_settings();

}  // namespace gf::app
