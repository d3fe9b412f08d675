// The running game (module gf_game): the active level, the world, the dialogue, the player's progress
// and the level select, changed only by `Game::update`, one `GameMessage` at a time on the main thread.
//
//   Game game = Game::create(std::move(world), std::move(store), std::move(progress), now, "offline_profile",
//                            GameServices{validator, text, clock});
//   GameTask task = game.update(world::game_message::Click{});     // none, a game message, or the save
//   if (auto message = game.tick(now)) send(*message);              // the game's steps of a frame
//
// A task answers a `GameTaskResult`: a game message to hand back to `update` (as `Message::Game` with no
// second message), or a finished save (`SaveFinished`). The application maps it into its own message.
// Saves are numbered when they are asked for, on the main thread, and written one at a time; a save
// older than one already written is dropped, so the newest progress always ends up on disk.
//
// Refusals are quiet: a level index that names no level of the world, a scene resolution outside
// 1..4096 and level-select input that the screen in front does not take change nothing. Leaving the
// level screen and changing the scene resolution stop a running walker, so a run is only ever scored
// on the screen it was started on and with one step length. "Now" comes from the injected clock.
#pragma once

#include "game/active_level/active_level.h"
#include "game/dialogue/dialogue_state.h"
#include "game/level_select/level_select_state.h"
#include "game/progress/progress.h"
#include "game/world/dialogue.h"
#include "game/world/level.h"
#include "game/world/messages.h"
#include "platform/gpu/wgsl.h"
#include "platform/ui/clock.h"
#include "platform/ui/task.h"
#include "platform/ui/text_system.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace gf::game {

// What a game task answers.
using GameTaskResult = std::variant<world::GameMessage, SaveFinished>;
using GameTask = ui::Task<GameTaskResult>;

// The save profile of this edition.
inline constexpr std::string_view kProfile = "offline_profile";

// The largest scene resolution the game accepts: a step still lasts about 0.24 ms, and a late frame
// never asks for more than a few thousand steps per second of delay.
inline constexpr std::uint32_t kMaxSceneResolution = 4096;

// What the game reads from outside: the WGSL validator for every shader it compiles, the text layer
// that measures dialogue lines, and the clock "now" comes from. All must outlive the game.
struct GameServices {
    gpu::WgslValidator& validator;
    ui::TextSystem& text;
    const ui::Clock& clock;
};

class Game {
  public:
    ActiveLevel active_level;
    world::World world;
    DialogueState dialogue;
    PlayerProgress progress;
    LevelSelectState level_select;
    std::string profile;
    // The dialogue line being typed at the last tick, for the typing blips.
    TypingMemory typing_progress;
    // True while the level screen is shown, false on the level select.
    bool in_editor = false;

    // The game on the world's starting level (unlocked in the progress), "start" queued in the dialogue,
    // the level select shown. A starting level that names no level falls back to the first level; a
    // world without levels is a broken build and stops the program.
    static Game create(world::World world, world::DialogueStore store, PlayerProgress progress, Instant now,
                       std::string_view profile, GameServices services);

    GameTask update(const world::GameMessage& message);

    // The game's part of a frame at `now`, in order: the level select's transition poll (off the level
    // screen), the editor camera, the walker's due steps, the scene and the level's completion, the
    // tutorial. Returns at most one message to send (as `Message::Game` with no second one); a completion
    // answers `SaveProgress`.
    std::optional<world::GameMessage> tick(Instant now);

    void set_character_name(std::string name);

    // The dialogue list in front of the player: the level's while the level screen is shown, else the
    // level select's; none when nothing is shown.
    const ShownDialogue* shown_dialogue() const;

    const GameServices& services() const { return services_; }

  private:
    explicit Game(GameServices services) : services_(services) {}

    Instant now() const { return services_.clock.now(); }
    // Opens level `index` (refused when it names no level); true when it did.
    bool open_level(std::uint32_t index);
    void apply_node_action(const nodes::NodeEditorAction& action);
    void open_level_select();

    GameServices services_;
};

}  // namespace gf::game
