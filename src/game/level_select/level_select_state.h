// The level select's state (module gf_level_select): the map of open levels with their previews and
// connection tubes, the camera over it, what the pointer hovers, and the 3 s camera flight into a level
// and back out of it.
//
//   LevelSelectState select = LevelSelectState::create(world, progress, now);
//   if (auto out = select.update(event, bounds, pointer)) send(*out);   // the widget's input → messages
//   select.handle_event(action, now);                                    // Game::update passes them here
//   if (auto message = select.poll_transition(now)) send(*message);      // every tick on the map
//
// Entering a level: a left click on a hovered level sends `EnterLevel`; the camera flies to the level's
// scene display; the first poll more than 3 s later answers `OpenEditor`. Leaving one: the game builds a
// new state and `refresh`es this one from it, the still-marked transition restarts as a return, and 3 s
// later `EndTransition` clears it. During a transition hover, pan, zoom and entering are ignored.
// Nothing here fails; every "now" is passed in.
#pragma once

#include "game/dialogue/dialogue_state.h"
#include "game/level_select/connection_curves.h"
#include "game/level_select/level_preview.h"
#include "game/progress/progress.h"
#include "game/world/level.h"
#include "game/world/messages.h"
#include "nodes/editor/pan_zoom_view.h"
#include "platform/ui/event.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gf::game {

using Instant = std::chrono::steady_clock::time_point;

// What the pointer rests on.
enum class LevelSelectHover : std::uint8_t {
    Level = 0,
    StorePage = 2,  // the "->wishlist<-" label
    WebSite = 3,    // the "->devlogs<-" label
    Nothing = 4,
};

// The two browser links of the map's corner.
inline constexpr std::string_view kWebSiteUrl = "https://glimmerfen.example.org/devlogs";
inline constexpr std::string_view kStorePageUrl = "https://glimmerfen.example.org/wishlist";

// How long the camera takes to fly into a level or back out.
inline constexpr std::chrono::seconds kLevelTransition{3};

// The level select's answer to one input event: a game message for `Game::update`, or a link to open.
struct OpenUrl {
    std::string_view url;
    friend bool operator==(const OpenUrl&, const OpenUrl&) = default;
};
using LevelSelectOutput = std::variant<world::GameMessage, OpenUrl>;

struct LevelSelectState {
    nodes::LevelSelectGraph levels;
    std::vector<nodes::LinkCurve> connection_curves;
    std::vector<PreviewShaderInstance> preview_shaders;
    std::string character_name;
    std::optional<ShownDialogue> messages;
    nodes::PanZoomView view{Rect{0, 0, 1920, 1080}, nodes::view_mode::Free{Vec2{0, 0}, 3.0f}, 1.0f, 3.0f};
    // The pointer in widget units (x from 0 to 2 · W / H, y from 0 down to −2) and on the map.
    Vec2 mouse_position;
    Vec2 world_mouse_position;
    bool panning = false;
    Vec2 pan_anchor;
    LevelSelectHover hovered_button = LevelSelectHover::Nothing;
    Instant hover_start{};
    dag::NodeIndex hovered_entry = 0;  // into `levels`
    std::uint32_t hovered_level = 0;   // the entry's world index
    Instant creation_time{};
    Instant game_start_time{};
    // Set while the camera flies into or out of a level.
    std::optional<Instant> transition_time;
    std::uint32_t transition_level = 0;
    Vec2 transition_position;
    Vec2 transition_start;
    float transition_character_size = 0.025f;
    bool returning = false;
    bool pointer_inside = false;
    // The level screen's run button and hovered button, for the renderer's start machine.
    bool run_button_on = false;
    nodes::EditorButton editor_hovered_button = nodes::EditorButton::None;
    // Set by the game while the level screen is in front: clicks then open no link and enter no level.
    bool editor_shown = false;

    static LevelSelectState create(const world::World& world, const PlayerProgress& progress, Instant now);

    // Takes the newer state's levels, curves, previews and creation time; the dialogue and the run button
    // are cleared, the view, hover, pointer and name kept. A running transition restarts as a return.
    void refresh(LevelSelectState newer, Instant now);

    void handle_event(const world::LevelSelectAction& action, Instant now);

    // The widget's input: pointer moves, wheel, middle-button pans, left clicks on the hovered level or
    // link, and redraws. Button presses are not tested against the bounds; the hover decides. While the
    // level screen is in front a left click sends nothing.
    std::optional<LevelSelectOutput> update(const ui::Event& event, const Rect& bounds,
                                            std::optional<Vec2> pointer) const;

    // Ends a finished camera move; more than 3 s into a transition, `OpenEditor` for the entered level
    // or, on a return, `EndTransition`.
    std::optional<world::GameMessage> poll_transition(Instant now);

    // The pointing hand while something is hovered and no transition runs.
    ui::MouseCursor cursor() const;

    bool in_transition() const { return transition_time.has_value(); }
};

}  // namespace gf::game
