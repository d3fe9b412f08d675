// Canvas paths: lines, Bézier curves, arcs, circles, rectangles and rounded rectangles, in logical
// pixels. Curves are flattened into polylines when the path is filled or stroked, finely enough for
// the physical pixel size.
#pragma once

#include "platform/ui/geometry.h"

#include <cstdint>
#include <vector>

namespace gf::ui {

struct Arc {
    Vec2 centre;
    float radius = 0;
    float start_angle = 0;  // radians, clockwise on screen (y grows downwards)
    float end_angle = 0;
};

class Path {
  public:
    enum class Verb : std::uint8_t { MoveTo, LineTo, QuadraticTo, CubicTo, ArcTo, Close };
    struct Segment {
        Verb verb;
        Vec2 a;  // end point, or control point
        Vec2 b;
        Vec2 c;
        Arc arc;
    };

    Path& move_to(Vec2 p);
    Path& line_to(Vec2 p);
    Path& quadratic_curve_to(Vec2 control, Vec2 to);
    Path& bezier_curve_to(Vec2 control_a, Vec2 control_b, Vec2 to);
    // Joins the current point to the arc's start with a line (starts a subpath when there is none).
    Path& arc(const Arc& arc);
    Path& circle(Vec2 centre, float radius);
    Path& rectangle(Vec2 top_left, Size size);
    Path& rounded_rectangle(Vec2 top_left, Size size, float radius);
    Path& close();

    // A closed path through the points.
    static Path polygon(std::initializer_list<Vec2> points);
    static Path line(Vec2 from, Vec2 to);

    const std::vector<Segment>& segments() const { return segments_; }
    bool empty() const { return segments_.empty(); }

  private:
    std::vector<Segment> segments_;
};

// Polylines of a flattened path, in physical pixels.
struct Polylines {
    struct Subpath {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        bool closed = false;
    };
    std::vector<Vec2> points;
    std::vector<Subpath> subpaths;

    void clear() {
        points.clear();
        subpaths.clear();
    }
};

// Flattens `path` scaled by `scale` and moved by `offset` (physical pixels) into `out`, appending.
void flatten(const Path& path, float scale, Vec2 offset, Polylines& out);

}  // namespace gf::ui
