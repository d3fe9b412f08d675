// The level select's texts over the machine models: each open level's name with its best time and node
// count (or "not solved yet..!"), the dialogue shown on the map, the end-of-demo line below the map and
// the two link labels in the bottom-right corner. Texts sit at map points and shrink with the zoom and,
// during the camera flight, with its depth; the dialogue fades out as a flight begins.
#pragma once

#include "game/dialogue/text_canvas.h"
#include "game/level_select/level_select_state.h"

#include <string>

namespace gf::game {

inline constexpr std::string_view kEndOfDemoText = "thank you for playing! that's the end of the demo.";

struct LevelSelectOverlay {
    // Draws on `canvas` (its size is the frame's) at `now`.
    static void draw(const LevelSelectState& state, TextCanvas& canvas, Instant now);
};

// A level's best time as shown on the map: seconds with one decimal.
std::string level_time_text(const Duration& time);

}  // namespace gf::game
