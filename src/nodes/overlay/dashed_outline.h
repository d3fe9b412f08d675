// A dashed outline of a rectangle as filled shapes, one per dash: each dash is a single simple polygon
// (its straight runs, round caps and a round join where it turns a corner), so a translucent outline
// covers every pixel once. A canvas stroke would lay one quad per segment and cover the joins twice.
#pragma once

#include "platform/ui/path.h"

#include <vector>

namespace gf::nodes {

struct DashPattern {
    float on = 0;
    float off = 0;
};

// The dashes along the rectangle's outline, clockwise on screen from its top-left corner as a canvas
// rectangle path runs, the pattern starting there. A rectangle of no width or height is a line with
// dashes along it. Both lengths of the pattern must be positive, else nothing is drawn.
std::vector<ui::Path> dashed_rectangle_outline(Vec2 top_left, Size size, float line_width,
                                               DashPattern dashes);

}  // namespace gf::nodes
