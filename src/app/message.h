// The application's messages: every input, start-up result and frame reaches `Glimmerfen::update`
// (glimmerfen.h) as one of these, one at a time on the main thread. Fifteen variants, in this order.
// Messages are plain values: a button keeps its message and hands out a deep copy on every press.
#pragma once

#include "game/progress/progress.h"
#include "game/world/dialogue.h"
#include "game/world/level.h"
#include "game/world/messages.h"
#include "platform/ui/clock.h"
#include "scorloom/account.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace gf::app {

namespace message {
// "New game" on the title screen: the intro begins.
struct NewGame {};
// F12: during play, the intro runs again and a fresh game starts.
struct ResetGame {};
// Enter at the naming prompt, with the typed name.
struct NameEntered {
    std::string name;
};
// "Continue" on the title screen.
struct ContinueGame {};
// One or two game messages (the node editor sends a second one with a click).
struct Game {
    world::GameMessage first;
    std::optional<world::GameMessage> second;
};
// A redraw of the window, with the frame's instant.
struct Tick {
    ui::Instant now;
};
using LeaderboardActivated = scorloom::LeaderboardActivated;
using LeaderboardEvent = scorloom::LeaderboardEvent;
// F11.
struct ToggleFullscreen {};
using DialogueLoaded = world::DialogueLoaded;
using WorldLoaded = world::WorldLoaded;
using ProgressLoaded = gf::ProgressLoaded;
using SaveFinished = gf::SaveFinished;
// "Quit" and Escape.
struct Quit {};
// A link: the address to open in the browser.
struct OpenUrl {
    std::string_view address;
};
}  // namespace message

using Message =
    std::variant<message::NewGame, message::ResetGame, message::NameEntered, message::ContinueGame,
                 message::Game, message::Tick, message::LeaderboardActivated, message::LeaderboardEvent,
                 message::ToggleFullscreen, message::DialogueLoaded, message::WorldLoaded,
                 message::ProgressLoaded, message::SaveFinished, message::Quit, message::OpenUrl>;

}  // namespace gf::app
