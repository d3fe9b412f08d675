// What the application asks of the game in play: its messages, the typing blips and the game's part
// of a frame, what a reset and the intro's end need, and the pieces of the play screens.
//
// The application holds the running game through this interface, so its update, tick and view run
// headless against a recording session in tests; `game_session.cpp` adapts the game itself. Every
// call comes from the main thread.
#pragma once

#include "app/message.h"
#include "platform/gpu/wgsl.h"
#include "platform/ui/task.h"
#include "platform/ui/text_system.h"
#include "platform/ui/widget.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gf::game {
class Game;
}

namespace gf::app {

class GameSession {
  public:
    virtual ~GameSession() = default;

    // One game message; its task answers in the application's messages.
    virtual ui::Task<Message> update(world::GameMessage message) = 0;
    virtual void set_character_name(std::string name) = 0;

    // What a reset builds the next game from.
    virtual const world::World& world() const = 0;
    virtual const world::DialogueStore& dialogue_store() const = 0;

    // The intro has ended with this name: the level is opened afresh, the name stored, and on the
    // level select the camera flies to the level and the next dialogue is shown.
    virtual void finish_intro(const std::string& typed_name, ui::Instant now) = 0;
    // A saved game has just started ("Continue"): on the level select the camera flies to the level as
    // it does at the intro's end, so that the levels are in sight.
    virtual void continue_saved(ui::Instant now) = 0;

    // The speaker to blip for when the dialogue line being typed grew since the last call.
    virtual std::optional<world::DialogueCharacter> typing_speaker(ui::Instant now) = 0;
    // The game's steps of a frame, in their order (the level select's camera, the editor's view, the
    // walker, the scene with the level's completion, the tutorial); at most one message to send back.
    virtual std::optional<world::GameMessage> tick(ui::Instant now) = 0;
    virtual bool in_editor() const = 0;
    virtual bool has_tutorial() const = 0;

    // The play screens' layers.
    virtual ui::Element<Message> level_select_view() const = 0;
    virtual ui::Element<Message> editor_shader_widget() const = 0;
    virtual ui::Element<Message> editor_overlay() const = 0;
    virtual ui::Element<Message> tutorial_overlay() const = 0;
    virtual bool run_completed() const = 0;
    virtual std::string level_name() const = 0;

    // The game's whole state, to read, for tools that aim the pointer as a player would; null where
    // the session is not the game itself.
    virtual const game::Game* state() const { return nullptr; }
};

// Everything a new game starts from.
struct GameSeed {
    world::World world;
    world::DialogueStore dialogue;
    PlayerProgress progress;
    ui::Instant now;
    std::string profile;
};

// Builds the game; nullptr when building it failed (the application then shows its failure screen).
using GameFactory = std::function<std::unique_ptr<GameSession>(GameSeed seed)>;

}  // namespace gf::app

namespace gf::app {

// What the game itself reads from the program; all of it outlives every game.
struct GameContext {
    std::shared_ptr<gpu::WgslValidator> validator;
    ui::TextSystem* text = nullptr;
    std::shared_ptr<const ui::Clock> clock;
};

// Builds the game itself behind the session interface, with the context as it stands then.
GameFactory game_factory(std::shared_ptr<const GameContext> context);

}  // namespace gf::app
