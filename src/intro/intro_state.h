// The intro (module gf_intro): a short story over the copper strands, the prompt that names the
// character, a second passage ending in the title, and the fade into the game.
//
//   auto intro = gf::intro::IntroState::begin(now);          // "New game"
//   if (intro.advance(frame_instant) == gf::intro::PhaseStep::Finished) { start the game; drop the intro }
//   intro.enter_name("brisk", now);                           // Enter at the prompt: phase 3
//
// This header is the intro's clock and the name; `intro_text.h` draws the story texts and edits the
// name, `intro_frame.h` turns the phases into the 3-D scene's records, `intro_view.h` lays it out in a
// 16:9 area, and `intro_scene_pipeline.h` draws the scene on the GPU. Phases change strictly after
// their times; a frame instant from before the phase began counts as no time at all. Nothing fails.
#pragma once

#include "platform/ui/clock.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace gf::intro {

using Instant = ui::Instant;
using Duration = std::chrono::nanoseconds;

// The name the prompt starts from, and the character's until the player enters another.
inline constexpr const char* kStartingName = "rodedad";

// How long the timed phases last (each ends once strictly more time has passed).
inline constexpr Duration kFirstPassage = std::chrono::milliseconds(8500);
inline constexpr Duration kSecondPassage = std::chrono::milliseconds(11500);
inline constexpr Duration kFadeToGame = std::chrono::milliseconds(1500);

enum class PhaseStep : std::uint8_t { Unchanged, NextPhase, Finished };

struct IntroState {
    std::string typed_name = kStartingName;
    Instant started_at;
    Instant phase_started_at;
    // 1 first story passage, 2 naming prompt, 3 second passage with the title, 4 fade to the game.
    std::uint8_t phase = 1;

    static IntroState begin(Instant now) { return {kStartingName, now, now, 1}; }

    // Time spent in the current phase at `now`, zero when `now` lies before its start.
    Duration in_phase(Instant now) const;
    // Time since the intro began at `now`, likewise.
    Duration since_start(Instant now) const;

    // One frame's step of the phase clock: phase 1 → 2 after 8.5 s, 3 → 4 after 11.5 s; `Finished`
    // once phase 4 has run for more than 1.5 s (the intro then leaves the state unchanged, and the
    // caller starts the game). The naming prompt ends only through `enter_name`.
    PhaseStep advance(Instant now);

    // The prompt's Enter: the name is kept and the second passage starts, whatever the phase was.
    void enter_name(std::string name, Instant now);
};

// Seconds as f32, for the shaders' and the pose's formulas.
float seconds(Duration d);

}  // namespace gf::intro
