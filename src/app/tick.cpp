// The per-frame work of `Tick`, in its fixed order: the intro's phases, then, in play, the typing
// blips, the level select's camera, the editor's view, the walker's steps, the level's completion
// and the tutorial. A tick returns at most one message: the steps after a level-select message or a
// completion wait for the next frame.
#include "app/glimmerfen.h"

#include <chrono>

namespace gf::app {

namespace {

using namespace std::chrono_literals;
using Task = ui::Task<Message>;

Task one_game_message(world::GameMessage game_message) {
    return Task::done(Message{message::Game{std::move(game_message), std::nullopt}});
}

}  // namespace

bool Glimmerfen::advance_intro(ui::Instant at) {
    // A frame instant from before the phase began counts as no time at all.
    auto elapsed = std::max(at - intro->phase_started_at, ui::Instant::duration::zero());
    switch (intro->phase) {
        case 1:
            if (elapsed > 8500ms) {
                intro->phase = 2;
                intro->phase_started_at = at;
            }
            return false;
        case 3:
            if (elapsed > 11500ms) {
                intro->phase = 4;
                intro->phase_started_at = at;
            }
            return false;
        case 4:
            if (elapsed > 1500ms) {
                start_game(false, intro->started_at);
                finish_intro(at);
                return true;
            }
            return false;
        default:
            // The naming prompt ends only with the name.
            return false;
    }
}

ui::Task<Message> Glimmerfen::tick(ui::Instant at) {
    if (intro && advance_intro(at)) return Task::none();
    auto* playing = std::get_if<state::Playing>(&state);
    if (playing == nullptr) return Task::none();
    GameSession& game = *playing->game;

    if (audio) {
        if (auto speaker = game.typing_speaker()) {
            if (auto played = audio->play_blip(*speaker); !played) print(played.error());
        }
    }
    if (!game.in_editor()) {
        if (auto level_select = game.poll_level_select(at)) return one_game_message(std::move(*level_select));
    }
    game.tick_editor_view(at);
    if (game.running()) game.advance_walker(at);
    if (game.running()) {
        game.update_scene(at);
        if (game.all_goals_collected()) {
            game.complete_level();
            return one_game_message(world::game_message::SaveProgress{});
        }
    }
    if (game.has_tutorial()) {
        if (auto tutorial = game.step_tutorial(at)) return one_game_message(std::move(*tutorial));
    }
    return Task::none();
}

}  // namespace gf::app
