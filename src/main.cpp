// Glimmerfen's entry: the logger, the window's settings, then the application on the GUI layer's
// runner until it quits, the window closes or SIGTERM, SIGINT or SIGHUP comes. A closed standard output
// or error costs only the lines written to it, whether its reader went away or the launcher closed it. A
// failure to open the window or the GPU prints "Error: …" on standard error and ends with status 1; so does
// the display going away at any moment later (window.h, `end_if_display_gone`).
#include "app/run.h"
#include "app/settings.h"
#include "platform/log/log.h"
#include "platform/ui/application.h"
#include "platform/ui/shutdown_signal.h"
#include "platform/ui/standard_streams.h"
#include "platform/window/window.h"

#include <chrono>

namespace {

// How long a signal waits for the loop to end before the process ends without it.
constexpr std::chrono::seconds kSignalGrace{2};

}  // namespace

int main() {
    // Before any file, pipe or socket can take the number of a standard stream its launcher closed.
    if (auto opened = gf::ui::open_closed_standard_streams(); !opened)
        return gf::ui::exit_status(opened);
    // Then, while this is the only thread: naming the application writes the environment.
    const gf::ui::Settings settings = gf::app::window_settings();
    gf::window::name_application(settings.id);
    gf::ui::keep_going_on_broken_pipes();
    gf::log::init_from_environment();
    // Before the window system starts, so that these handlers are the ones in place.
    gf::ui::ShutdownOnSignal shutdown(kSignalGrace, [] { gf::ui::Display::request_quit(); });
    auto finished = gf::app::run_in_window(settings, gf::app::Services::program());
    return gf::ui::exit_status(finished);
}
