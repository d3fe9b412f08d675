// Canvas paths: lines, Bézier curves, arcs, circles, rectangles and rounded rectangles, in logical
// pixels. Curves are flattened into polylines when the path is filled or stroked, finely enough for
// the physical pixel size.
#pragma once

#include "platform/ui/geometry.h"

#include <cstdint>
#include <vector>

namespace gf::ui {

struct Arc {
    Point centre;
    float radius = 0;
    float start_angle = 0;  // radians, clockwise on screen (y grows downwards)
    float end_angle = 0;
};

class Path {
public:
    enum class Verb : std::uint8_t { MoveTo, LineTo, QuadraticTo, CubicTo, ArcTo, Close };
    struct Segment {
        Verb verb;
        Point a;  // end point, or control point
        Point b;
        Point c;
        Arc arc;
    };

    Path& move_to(Point p);
    Path& line_to(Point p);
    Path& quadratic_curve_to(Point control, Point to);
    Path& bezier_curve_to(Point control_a, Point control_b, Point to);
    // Joins the current point to the arc's start with a line (starts a subpath when there is none).
    Path& arc(const Arc& arc);
    Path& circle(Point centre, float radius);
    Path& rectangle(Point top_left, Size size);
    Path& rounded_rectangle(Point top_left, Size size, float radius);
    Path& close();

    // A closed path through the points.
    static Path polygon(std::initializer_list<Point> points);
    static Path line(Point from, Point to);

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
    std::vector<Point> points;
    std::vector<Subpath> subpaths;

    void clear() {
        points.clear();
        subpaths.clear();
    }
};

// Flattens `path` scaled by `scale` and moved by `offset` (physical pixels) into `out`, appending.
void flatten(const Path& path, float scale, Point offset, Polylines& out);

}  // namespace gf::ui
