// The game itself behind the application's session interface.
#include "app/game_session.h"

#include "app/editor_overlay_program.h"
#include "app/level_select_program.h"
#include "app/node_editor_program.h"
#include "game/active_level/active_level.h"
#include "game/dialogue/dialogue_state.h"
#include "game/game.h"
#include "game/tutorial/tutorial_overlay.h"
#include "nodes/editor/pan_zoom_view.h"
#include "platform/ui/widgets/container.h"
#include "platform/ui/widgets/shader.h"

#include <chrono>

namespace gf::app {

namespace {

using namespace std::chrono_literals;

// How long the level select waits, after the intro, before typing the next dialogue.
constexpr auto kAfterIntroDialogueDelay = 3s;

Message to_message(game::GameTaskResult result) {
    return std::visit(
        [](auto& r) -> Message {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, world::GameMessage>) {
                return message::Game{std::move(r), std::nullopt};
            } else {
                return message::SaveFinished{std::move(r)};
            }
        },
        result);
}

// The layers that the level-select scene and the node editor will fill; until they land, the play
// screens show the window's background.
ui::Element<Message> empty_layer() {
    return ui::widget::Container<Message>(ui::widget::Space<Message>())
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

class PlayingGame final : public GameSession {
  public:
    PlayingGame(game::Game game, GameContext context)
        : game_(std::move(game)), context_(std::move(context)) {}

    ui::Task<Message> update(world::GameMessage message) override {
        return game_.update(message).map(to_message);
    }
    void set_character_name(std::string name) override { game_.set_character_name(std::move(name)); }
    const world::World& world() const override { return game_.world; }
    const world::DialogueStore& dialogue_store() const override { return game_.dialogue; }

    void finish_intro(const std::string& typed_name, ui::Instant now) override {
        // The level opens afresh for the named character.
        std::uint32_t index = game_.active_level.level_index;
        if (const world::Level* level = game_.world.levels.node_weight(index)) {
            game_.active_level = game::ActiveLevel::create(index, level->clone(), *context_.validator, now);
        }
        game_.set_character_name(typed_name);
        if (game_.in_editor)
            return;
        // On the level select the camera flies to the level, and the first dialogue begins.
        fly_to_level(now);
        if (auto shown = game_.dialogue.advance(*context_.text, typed_name, kAfterIntroDialogueDelay, now)) {
            game_.level_select.messages = std::move(*shown);
        }
    }

    void continue_saved(ui::Instant now) override {
        if (!game_.in_editor)
            fly_to_level(now);
    }

    std::optional<world::DialogueCharacter> typing_speaker(ui::Instant now) override {
        return game::DialogueState::typing_speaker(game_.shown_dialogue(), game_.typing_progress, now);
    }
    std::optional<world::GameMessage> tick(ui::Instant now) override { return game_.tick(now); }
    bool in_editor() const override { return game_.in_editor; }
    bool has_tutorial() const override { return game_.active_level.tutorial.has_value(); }

    ui::Element<Message> level_select_view() const override {
        return level_select_layers(game_, *context_.clock);
    }
    // The level screen's layers: the editor's GPU drawing with the scene square, its flat overlay,
    // and the tutorial's texts and arrow.
    ui::Element<Message> editor_shader_widget() const override {
        return ui::widget::Shader<Message, NodeEditorProgram>(NodeEditorProgram(game_, *context_.clock));
    }
    ui::Element<Message> editor_overlay() const override {
        return ui::widget::Canvas<Message, EditorOverlayProgram>(
            EditorOverlayProgram(game_, *context_.clock, letters_));
    }
    ui::Element<Message> tutorial_overlay() const override {
        if (!game_.active_level.tutorial)
            return empty_layer();
        return ui::widget::Canvas<Message, game::TutorialOverlayProgram<Message>>(
            game::TutorialOverlayProgram<Message>(
                game::TutorialOverlay(*game_.active_level.tutorial, *context_.clock, letters_),
                [](world::GameMessage m) {
                    return Message{message::Game{std::move(m), std::nullopt}};
                }));
    }
    bool run_completed() const override {
        return std::holds_alternative<game::run_state::Completed>(game_.active_level.run_state);
    }
    std::string level_name() const override { return game_.active_level.level.name; }
    const game::Game* state() const override { return &game_; }

  private:
    // The level select's camera move onto the active level: its map point a little left of the
    // screen's middle, at zoom 1.5.
    void fly_to_level(ui::Instant now) {
        const Vec2 p = game_.active_level.level.position;
        game_.level_select.view.start_transition(
            nodes::view_mode::Free{Vec2{(0.5f - p.x) / 1.5f, -p.y / 1.5f}, 1.5f}, false, now);
    }

    game::Game game_;
    // Kept here too: the game holds references into it.
    GameContext context_;
    // The scrambled letters of the editor and tutorial texts as they type in; drawing draws from it.
    mutable game::LetterSource letters_;
};

}  // namespace

GameFactory game_factory(std::shared_ptr<const GameContext> context) {
    return [context](GameSeed seed) -> std::unique_ptr<GameSession> {
        const GameContext& c = *context;
        game::Game game =
            game::Game::create(std::move(seed.world), std::move(seed.dialogue), std::move(seed.progress),
                               seed.now, seed.profile, game::GameServices{*c.validator, *c.text, *c.clock});
        return std::make_unique<PlayingGame>(std::move(game), c);
    };
}

}  // namespace gf::app
