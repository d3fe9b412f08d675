// The tutorial runner (module gf_tutorial): a level's script played one event per frame, each after its
// delay since the previous one, adding and clearing texts, pointing the blinking arrow, waiting for the
// player, and handing game messages back to the game.
//
//   TutorialState tutorial = TutorialState::create(*level.tutorial, now);   // the level's events
//   if (auto message = tutorial.step(now, name)) game.apply(*message);       // once per tick
//   tutorial.check(world::tutorial_check::Run{}, now);                      // from the game's changes
//   TutorialOverlay{tutorial, clock, letters}.draw(canvas);                 // tutorial_overlay.h
//
// Text times run from the start, 1.5 s after the runner was made. `step` returns `EndTutorial` once the
// script is done (at once for an empty script); the game then drops the runner. A check that arrives
// while the runner is not waiting is lost, as is one that does not match what it waits for.
#pragma once

#include "game/tutorial/text_element.h"
#include "game/world/tutorial.h"
#include "platform/ui/clock.h"

#include <chrono>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace gf::game {

// Waiting for time (the instant the next event's delay counts from) or for the player (the check).
using TutorialTimer = std::variant<ui::Instant, world::TutorialCheck>;

struct TutorialState {
    std::vector<world::TutorialEvent> events;  // not yet run, the next one last
    std::vector<TextElement> texts;            // in the order added
    ui::Instant start{};
    TutorialTimer timer;
    std::optional<TextBaseline> arrow;

    static TutorialState create(std::span<const world::TutorialEvent> script, ui::Instant now);

    // Runs the next event when it is due; at most one per call.
    std::optional<world::GameMessage> step(ui::Instant now, std::string_view character_name);
    // Something the player just did; releases a wait for that same thing.
    void check(const world::TutorialCheck& happened, ui::Instant now);
    // Starts the fade-out of every text at `t` on the list's clock, and removes those whose fade-out
    // ended before `t`.
    static void clear_texts(std::vector<TextElement>& texts, std::chrono::nanoseconds t);

    bool waiting() const { return std::holds_alternative<world::TutorialCheck>(timer); }
    // Time since the start, zero before it.
    std::chrono::nanoseconds since_start(ui::Instant now) const;
};

// Whether `happened` releases a wait for `awaited`: the same kind, and for a new node the same function.
bool check_matches(const world::TutorialCheck& awaited, const world::TutorialCheck& happened);

}  // namespace gf::game
