#include "app/run.h"

#include "app/glimmerfen.h"
#include "game/game.h"

#include <spdlog/spdlog.h>

#include <chrono>

namespace gf::app {

namespace {

// The title screen once all its buttons show: the world and the dialogue are in, and the save has
// answered (read or not), so "Continue" is there when there is a game to continue.
bool title_ready(const Glimmerfen& app) {
    const auto* loading = std::get_if<state::Loading>(&app.state);
    return !app.intro && loading != nullptr && loading->world.loaded() && loading->dialogue.loaded() &&
           !loading->progress.pending();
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

// Whether the camera of the screen a frame shows is still on its way: the map's (its flight into a
// level, or its move onto the level a game continues at) or the editor's. Input meant for what the
// screen shows at rest waits for the line that says it has come to rest.
bool camera_moving(const Glimmerfen& app, Screen screen) {
    const auto* playing = std::get_if<state::Playing>(&app.state);
    const game::Game* game = playing != nullptr ? playing->game->state() : nullptr;
    if (game == nullptr)
        return false;
    if (screen == Screen::LevelSelect)
        return game->level_select.view.target.has_value() || game->level_select.in_transition();
    if (screen == Screen::Level || screen == Screen::LevelComplete)
        return game->active_level.editor.view.target.has_value();
    return false;
}

void log_camera_at_rest(const Glimmerfen& app, Screen screen) {
    if (screen == Screen::LevelSelect) {
        spdlog::info("camera at rest on the level select");
    } else if (screen == Screen::Level || screen == Screen::LevelComplete) {
        spdlog::info("camera at rest on the level screen of \"{}\"",
                     std::get<state::Playing>(app.state).game->level_name());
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
    bool moving = false;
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
                const bool was_moving = moving;
                moving = camera_moving(app, screen);
                if (screen != presented) {
                    // Level screen and level complete share the editor's camera.
                    const bool same_camera =
                        (screen == Screen::Level || screen == Screen::LevelComplete) &&
                        (presented == Screen::Level || presented == Screen::LevelComplete);
                    presented = screen;
                    log_presented(app, screen,
                                  std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - started));
                    if (!moving && !same_camera)
                        log_camera_at_rest(app, screen);
                } else if (was_moving && !moving) {
                    log_camera_at_rest(app, screen);
                }
            },
    };
    return ui::run_application<Glimmerfen>(
        settings, [&] { return Glimmerfen::boot(std::move(services)); }, std::move(hooks));
}

}  // namespace gf::app
