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

// The screen a frame shows, for the log's "… presented" lines.
enum class Screen { Loading, Title, Intro, LevelSelect, Level, LevelComplete, Failure };

Screen shown_screen(const Glimmerfen& app) {
    if (app.intro)
        return Screen::Intro;
    if (const auto* playing = std::get_if<state::Playing>(&app.state)) {
        if (!playing->game->in_editor())
            return Screen::LevelSelect;
        return playing->game->run_completed() ? Screen::LevelComplete : Screen::Level;
    }
    if (std::holds_alternative<state::Failed>(app.state))
        return Screen::Failure;
    return title_ready(app) ? Screen::Title : Screen::Loading;
}

// Says which screen the window shows once its first frame is presented, so that a maintainer (or a
// script driving the game) sees when each screen is up; the title's line tells the start-up time.
void log_presented(const Glimmerfen& app, Screen screen, std::chrono::milliseconds since_start) {
    switch (screen) {
        case Screen::Loading:
            return;
        case Screen::Title:
            spdlog::info("title screen presented {} ms after the window opened", since_start.count());
            return;
        case Screen::Intro:
            spdlog::info("intro presented");
            return;
        case Screen::LevelSelect:
            spdlog::info("level select presented");
            return;
        case Screen::Level:
        case Screen::LevelComplete: {
            const auto& playing = std::get<state::Playing>(app.state);
            spdlog::info("{} \"{}\" presented",
                         screen == Screen::Level ? "level screen of" : "level complete on",
                         playing.game->level_name());
            return;
        }
        case Screen::Failure:
            spdlog::info("failure screen presented");
            return;
    }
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

    Screen presented = Screen::Loading;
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
                const Screen screen = shown_screen(app);
                if (screen == presented)
                    return;
                presented = screen;
                log_presented(app, screen,
                              std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - started));
            },
    };
    return ui::run_application<Glimmerfen>(
        settings, [&] { return Glimmerfen::boot(std::move(services)); }, std::move(hooks));
}

}  // namespace gf::app
