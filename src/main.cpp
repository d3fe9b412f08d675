// Glimmerfen's entry: the logger, the window's settings, then the application on the GUI layer's
// runner until it quits or the window closes. A failure to open the window or the GPU prints
// "Error: …" on standard error and ends with status 1.
#include "app/run.h"
#include "app/settings.h"
#include "platform/log/log.h"

int main() {
    gf::log::init_from_environment();
    auto finished = gf::app::run_in_window(gf::app::window_settings(), gf::app::Services::program());
    return gf::ui::exit_status(finished);
}
