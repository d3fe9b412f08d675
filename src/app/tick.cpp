// The per-frame work of `Tick`, in its fixed order: the intro's phases, then, in play, the typing
// blips and the game's own steps (the level select's camera, the editor's view, the walker's steps,
// the level's completion and the tutorial, in `GameSession::tick`). A tick returns at most one
// message: the steps after a level-select message or a completion wait for the next frame.
#include "app/glimmerfen.h"

#include <spdlog/spdlog.h>

#include <chrono>

namespace gf::app {

namespace {

using namespace std::chrono_literals;
using Task = ui::Task<Message>;

// A game message from the tick goes back to update on its own, with no second message.
Task one_game_message(world::GameMessage game_message) {
    return Task::done(Message{message::Game{std::move(game_message), std::nullopt}});
}

}  // namespace

bool Glimmerfen::advance_intro(ui::Instant at) {
    const intro::PhaseStep step = intro->advance(at);
    if (step == intro::PhaseStep::NextPhase)
        spdlog::info("intro phase {}", intro->phase);
    if (step != intro::PhaseStep::Finished)
        return false;
    // The game of a new intro starts when the intro began; after a reset the game is already there and
    // only takes the name.
    start_game(false, intro->started_at);
    finish_intro(at);
    return true;
}

ui::Task<Message> Glimmerfen::tick(ui::Instant at) {
    if (intro && advance_intro(at))
        return Task::none();
    auto* playing = std::get_if<state::Playing>(&state);
    if (playing == nullptr)
        return Task::none();
    GameSession& game = *playing->game;

    if (audio) {
        if (auto speaker = game.typing_speaker(at)) {
            if (auto played = audio->play_blip(*speaker); !played)
                print(played.error());
        }
    }
    if (auto game_message = game.tick(at))
        return one_game_message(std::move(*game_message));
    return Task::none();
}

}  // namespace gf::app
