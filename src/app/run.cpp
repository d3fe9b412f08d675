#include "app/run.h"

#include "app/glimmerfen.h"

#include <spdlog/spdlog.h>

#include <chrono>

namespace gf::app {

namespace {

// The title screen once its buttons show: the world and the dialogue are in.
bool title_ready(const Glimmerfen& app) {
    const auto* loading = std::get_if<state::Loading>(&app.state);
    return !app.intro && loading != nullptr && loading->world.loaded() && loading->dialogue.loaded();
}

}  // namespace

Result<Ok, std::string> run_in_window(const ui::Settings& settings, Services services) {
    auto started = std::chrono::steady_clock::now();
    // The game reads the window's text layer and validates on the display's device; both exist once
    // the display does, long before a game can be started.
    auto game_context = std::make_shared<GameContext>();
    game_context->clock = services.clock;
    services.make_game = game_factory(game_context);
    std::shared_ptr<const ui::Clock> clock = services.clock;

    bool title_presented = false;
    ui::RunHooks<Glimmerfen> hooks{
        .clock = clock.get(),
        .opened =
            [&](ui::Display& display) {
                game_context->text = &display.text();
                // Not owned: the display outlives the runner and with it every game.
                game_context->validator =
                    std::shared_ptr<gpu::WgslValidator>(std::shared_ptr<void>(), &display.validator());
            },
        .presented =
            [&](const Glimmerfen& app) {
                if (title_presented || !title_ready(app))
                    return;
                title_presented = true;
                auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started);
                spdlog::info("title screen presented {} ms after the window opened", elapsed.count());
            },
    };
    return ui::run_application<Glimmerfen>(
        settings, [&] { return Glimmerfen::boot(std::move(services)); }, std::move(hooks));
}

}  // namespace gf::app
