// What the application asks of the game in play: its messages, the per-frame steps in the order the
// tick runs them, what a reset and the intro's end need, and the pieces of the play screens.
//
// The application holds the running game through this interface, so its update, tick and view run
// headless against a recording session in tests; `game_session.cpp` adapts the game itself. Every
// call comes from the main thread.
#pragma once

#include "app/message.h"
#include "platform/ui/task.h"
#include "platform/ui/widget.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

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

    // The tick's steps, in its order.
    virtual std::optional<world::DialogueCharacter> typing_speaker() = 0;
    virtual bool in_editor() const = 0;
    virtual std::optional<world::GameMessage> poll_level_select(ui::Instant now) = 0;
    virtual void tick_editor_view(ui::Instant now) = 0;
    virtual bool running() const = 0;
    virtual void advance_walker(ui::Instant now) = 0;
    virtual void update_scene(ui::Instant now) = 0;
    virtual bool all_goals_collected() const = 0;
    virtual void complete_level() = 0;
    virtual bool has_tutorial() const = 0;
    virtual std::optional<world::GameMessage> step_tutorial(ui::Instant now) = 0;

    // The play screens' layers.
    virtual ui::Element<Message> level_select_view() const = 0;
    virtual ui::Element<Message> editor_shader_widget() const = 0;
    virtual ui::Element<Message> editor_overlay() const = 0;
    virtual ui::Element<Message> tutorial_overlay() const = 0;
    virtual bool run_completed() const = 0;
    virtual std::string level_name() const = 0;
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

// The game itself behind the session interface.
std::unique_ptr<GameSession> make_game_session(GameSeed seed);

}  // namespace gf::app
