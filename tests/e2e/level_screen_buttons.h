// Where the level screen's buttons stand in a 1920×1080 window, for the playthrough and the scripted
// run alike. The scene square (side 896) stands 80 pixels from the top and right edges, centre
// C = (1392, 528), half side 448; the buttons sit at C + offset · 448: Start (−1.30786, 0.873542),
// Reset (−1.16301, 0.539666), the map (−1.1228, −0.43402).
#pragma once

#include "base/vec2.h"

namespace gf::test {

inline constexpr Vec2 kStartButton{806.08f, 919.35f};
inline constexpr Vec2 kResetButton{870.97f, 769.77f};
inline constexpr Vec2 kLevelSelectButton{888.99f, 333.56f};

}  // namespace gf::test
