// Glimmerfen in its window: the GUI layer's display and runner, fed from SDL until the game quits or
// the window closes.
//
// The same frame as the GUI layer's `run_application`, with two records for whoever watches the
// logger at info level: each window-mode change with the mode SDL then reports, and the moment the
// first frame of the title screen with its buttons was presented (the start-up timing script reads it).
#pragma once

#include "app/services.h"
#include "platform/ui/application.h"

namespace gf::app {

Result<Ok, std::string> run_in_window(const ui::Settings& settings, Services services);

}  // namespace gf::app
