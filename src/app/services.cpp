/*
 * Fills every service with the program's own implementation, each a small lambda that forwards to
 * the desktop clock, console, audio, browser opener, account activation, task runner or one of the
 * three loaders; `leaderboard` and `make_game` keep their defaults.
 */
#include "app/services.h"

#include "platform/ui/desktop.h"

namespace gf::app {

Services Services::program() {
    Services services;
    services.clock = std::make_shared<ui::SteadyClock>();
    services.console = print_line;
    services.open_audio = [] { return audio::Audio::create(); };
    services.open_url = [](std::string_view address, std::function<void(const std::string&)> on_failure) {
        ui::open_url(address, std::move(on_failure));
    };
    services.activate = [](const scorloom::ServiceSettings& settings) {
        return scorloom::ScorloomAccount::activate(settings);
    };
    services.run_leaderboard_task = [](const scorloom::ScorloomTask& task) { return scorloom::run(task); };
    services.load_world = [] { return world::world_loaded_message(world::load_world()); };
    services.load_dialogue = [] { return world::dialogue_loaded_message(world::load_dialogue_store()); };
    // The profile is passed straight to the save loader, and its result is wrapped in the message
    // the loading state's progress slot waits for.
    services.load_progress = [](std::string_view profile) {
        return progress_loaded_message(gf::load_progress(profile));
    };
    return services;
}

}  // namespace gf::app
