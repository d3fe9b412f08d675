/*
 * Path methods only record segments: each verb with up to three points or an arc. `flatten` later
 * turns those segments into polylines in physical pixels. It maps each point by the scale and then
 * the offset, splits curves into a step count chosen from `kTolerance`, and splits arcs by an
 * angle step. Subpaths with fewer than two points are dropped, consecutive near-identical points
 * are merged, and `close` marks a subpath closed and drops an end point that repeats its start.
 */
#include "platform/ui/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gf::ui {

Path& Path::move_to(Vec2 p) {
    segments_.push_back({Verb::MoveTo, p, {}, {}, {}});
    return *this;
}
Path& Path::line_to(Vec2 p) {
    segments_.push_back({Verb::LineTo, p, {}, {}, {}});
    return *this;
}
// The control point is stored in `a` and the end point in `b`.
Path& Path::quadratic_curve_to(Vec2 control, Vec2 to) {
    segments_.push_back({Verb::QuadraticTo, control, to, {}, {}});
    return *this;
}
// The control points are stored in `a` and `b`, and the end point in `c`.
Path& Path::bezier_curve_to(Vec2 control_a, Vec2 control_b, Vec2 to) {
    segments_.push_back({Verb::CubicTo, control_a, control_b, to, {}});
    return *this;
}
Path& Path::arc(const Arc& arc) {
    segments_.push_back({Verb::ArcTo, {}, {}, {}, arc});
    return *this;
}
Path& Path::circle(Vec2 centre, float radius) {
    move_to({centre.x + radius, centre.y});
    // The arc's first point equals the `move_to` point, so `flatten` merges it instead of adding a
    // zero-length line.
    arc({centre, radius, 0, 2 * std::numbers::pi_v<float>});
    return close();
}
Path& Path::rectangle(Vec2 p, Size s) {
    move_to(p);
    line_to({p.x + s.width, p.y});
    line_to({p.x + s.width, p.y + s.height});
    line_to({p.x, p.y + s.height});
    return close();
}
Path& Path::rounded_rectangle(Vec2 p, Size s, float radius) {
    // For example, a 100 × 40 rectangle with radius 30 gets r = 20. The corners are traced
    // clockwise from the top edge, and the line from each arc's end to the next arc's start forms
    // a straight side.
    float r = std::clamp(radius, 0.0f, std::min(s.width, s.height) / 2);
    if (r <= 0)
        return rectangle(p, s);
    constexpr float pi = std::numbers::pi_v<float>;
    move_to({p.x + r, p.y});
    arc({{p.x + s.width - r, p.y + r}, r, -pi / 2, 0});
    arc({{p.x + s.width - r, p.y + s.height - r}, r, 0, pi / 2});
    arc({{p.x + r, p.y + s.height - r}, r, pi / 2, pi});
    arc({{p.x + r, p.y + r}, r, pi, 1.5f * pi});
    return close();
}
Path& Path::close() {
    segments_.push_back({Verb::Close, {}, {}, {}, {}});
    return *this;
}

// The first point starts the subpath and every later point is joined to it with a line.
Path Path::polygon(std::initializer_list<Vec2> points) {
    Path path;
    bool first = true;
    for (Vec2 p : points) {
        if (first) {
            path.move_to(p);
        } else {
            path.line_to(p);
        }
        first = false;
    }
    return path.close();
}

// The path is left open, so a stroke draws its caps at both ends.
Path Path::line(Vec2 from, Vec2 to) {
    Path path;
    path.move_to(from).line_to(to);
    return path;
}

namespace {

// Curves are flattened so that no chord strays more than a quarter pixel from the curve.
constexpr float kTolerance = 0.25f;

// The step count is sqrt(hull length / tolerance), because the error of a flattened curve falls
// with the square of the step count. For a 100 px hull, sqrt(400) gives 20 steps. The count stays
// between 1 and 256.
int curve_steps(float hull_length) {
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(hull_length / kTolerance))), 1, 256);
}

}  // namespace

void flatten(const Path& path, float scale, Vec2 offset, Polylines& out) {
    // The offset is added after scaling because it is already in physical pixels.
    auto map = [&](Vec2 p) { return Vec2{p.x * scale + offset.x, p.y * scale + offset.y}; };
    bool open = false;
    Vec2 current{};
    Vec2 start{};
    // Starting a new subpath first removes an open one that has only its start point. The earlier
    // subpath is otherwise left as it is, unclosed.
    auto begin = [&](Vec2 p) {
        if (open && out.subpaths.back().count < 2) {
            // A lone point makes no subpath.
            out.points.resize(out.subpaths.back().first);
            out.subpaths.pop_back();
        }
        out.subpaths.push_back({static_cast<std::uint32_t>(out.points.size()), 0, false});
        out.points.push_back(p);
        out.subpaths.back().count = 1;
        open = true;
        current = start = p;
    };
    // A point with no open subpath starts one at `current` first, for example a `line_to` right
    // after `close` starts again from the closed subpath's start. Points within 1e-4 of the
    // previous one are dropped, so no segment has zero length.
    auto add = [&](Vec2 p) {
        if (!open)
            begin(current);
        Vec2 last = out.points.back();
        if (std::abs(last.x - p.x) < 1e-4f && std::abs(last.y - p.y) < 1e-4f)
            return;
        out.points.push_back(p);
        ++out.subpaths.back().count;
        current = p;
    };

    for (const Path::Segment& s : path.segments()) {
        switch (s.verb) {
            case Path::Verb::MoveTo:
                begin(map(s.a));
                break;
            case Path::Verb::LineTo:
                add(map(s.a));
                break;
            case Path::Verb::QuadraticTo: {
                // `current` is already mapped, so only the control and end points are mapped here.
                Vec2 p0 = current, p1 = map(s.a), p2 = map(s.b);
                int n = curve_steps(length(p1 - p0) + length(p2 - p1));
                for (int i = 1; i <= n; ++i) {
                    // t runs from 1/n to 1; t = 0 is the current point, which is already in the
                    // polyline.
                    float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
                    add(p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t));
                }
                break;
            }
            case Path::Verb::CubicTo: {
                Vec2 p0 = current, p1 = map(s.a), p2 = map(s.b), p3 = map(s.c);
                int n = curve_steps(length(p1 - p0) + length(p2 - p1) + length(p3 - p2));
                for (int i = 1; i <= n; ++i) {
                    float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
                    add(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
                }
                break;
            }
            case Path::Verb::ArcTo: {
                const Arc& a = s.arc;
                float r = a.radius * scale;
                Vec2 c = map(a.centre);
                float sweep = a.end_angle - a.start_angle;
                // This is the angle whose chord strays exactly `kTolerance` from the circle: r(1 −
                // cos(θ/2)) = tol. For r = 100, θ ≈ 0.141 rad, so a full circle takes 45 steps.
                // Radii at or below the tolerance use 1 rad steps.
                float step = r > kTolerance ? 2 * std::acos(std::max(1 - kTolerance / r, -1.0f)) : 1.0f;
                int n =
                    std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / std::max(step, 1e-3f))), 1, 1024);
                // Point 0 is the arc's start. If a subpath is open it is joined to the current
                // point by a line; otherwise it begins a new subpath. A negative sweep runs
                // counter-clockwise on screen.
                for (int i = 0; i <= n; ++i) {
                    float angle = a.start_angle + sweep * static_cast<float>(i) / static_cast<float>(n);
                    Vec2 p{c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
                    if (i == 0 && !open) {
                        begin(p);
                    } else {
                        add(p);
                    }
                }
                break;
            }
            // Close does nothing when no subpath is open. After it, `current` returns to the
            // subpath's start, so the next segment continues from there.
            case Path::Verb::Close:
                if (open) {
                    auto& sub = out.subpaths.back();
                    // The closing point repeats the start: drop it, the subpath is closed anyway.
                    Vec2 last = out.points.back();
                    if (sub.count > 1 && std::abs(last.x - start.x) < 1e-3f &&
                        std::abs(last.y - start.y) < 1e-3f) {
                        out.points.pop_back();
                        --sub.count;
                    }
                    sub.closed = true;
                    open = false;
                    current = start;
                }
                break;
        }
    }
    // A trailing subpath with only its start point is removed, the same as in `begin`.
    if (open && out.subpaths.back().count < 2) {
        out.points.resize(out.subpaths.back().first);
        out.subpaths.pop_back();
    }
}

}  // namespace gf::ui
