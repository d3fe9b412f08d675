// Glimmerfen in its window: the GUI layer's `run_application`, fed from SDL until the game quits or the
// window closes. The start-up loads run while the window and the GPU are made; the game takes the
// window's text layer and checks its shaders on the display's own device. Once the first frame of the
// title screen with its buttons is presented, the logger hears of it at info level (the start-up timing
// script and the window tests read it).
#pragma once

#include "app/services.h"
#include "platform/ui/application.h"

namespace gf::app {

Result<Ok, std::string> run_in_window(const ui::Settings& settings, Services services);

}  // namespace gf::app
