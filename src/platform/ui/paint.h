// How canvas shapes are filled and stroked: solid colours or linear gradients, stroke widths, caps,
// joins and dash patterns.
#pragma once

#include "platform/ui/geometry.h"

#include <variant>
#include <vector>

namespace gf::ui {

struct ColourStop {
    float offset = 0;  // 0 to 1 along the gradient
    Colour colour;
};

// Colours change along the line from `start` to `end` (logical pixels of the canvas) and hold their
// end colours beyond it. At most eight stops are used.
struct LinearGradient {
    Vec2 start;
    Vec2 end;
    std::vector<ColourStop> stops;

    LinearGradient& add_stop(float offset, Colour colour) {
        stops.push_back({offset, colour});
        return *this;
    }
};

using Paint = std::variant<Colour, LinearGradient>;

struct Fill {
    Paint paint = Colour::black();
};

enum class LineCap : std::uint8_t { Butt, Round, Square };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

struct LineDash {
    std::vector<float> segments;  // lengths on, off, on, ... in logical pixels; empty means solid
    float offset = 0;
};

struct Stroke {
    Paint paint = Colour::black();
    float width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    LineDash dash;
};

}  // namespace gf::ui
