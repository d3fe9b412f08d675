#include "nodes/overlay/dashed_outline.h"

#include <algorithm>
#include <cmath>

namespace gf::nodes {
namespace {

constexpr float kPi = 3.14159265358979f;
// Points per quarter turn of a cap or join: smooth at the few pixels a line is wide.
constexpr int kArcSteps = 8;

struct Polyline {
    std::vector<Vec2> points;
    std::vector<float> at;  // arc length at each point
};

Polyline outline_polyline(Vec2 top_left, Size size) {
    Polyline line;
    Vec2 tl = top_left;
    Vec2 br{top_left.x + size.width, top_left.y + size.height};
    if (size.width <= 0 || size.height <= 0) {
        line.points = {tl, br};
    } else {
        line.points = {tl, {br.x, tl.y}, br, {tl.x, br.y}, tl};
    }
    float total = 0;
    line.at.push_back(0);
    for (std::size_t i = 1; i < line.points.size(); ++i) {
        total += gf::length(line.points[i] - line.points[i - 1]);
        line.at.push_back(total);
    }
    return line;
}

Vec2 point_at(const Polyline& line, float s) {
    for (std::size_t i = 1; i < line.points.size(); ++i) {
        if (s <= line.at[i] || i + 1 == line.points.size()) {
            float span = line.at[i] - line.at[i - 1];
            float t = span > 0 ? std::clamp((s - line.at[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
            return line.points[i - 1] + (line.points[i] - line.points[i - 1]) * t;
        }
    }
    return line.points.front();
}

void arc_points(std::vector<Vec2>& out, Vec2 centre, float radius, float from, float to) {
    int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / (kPi / 2) * kArcSteps)));
    for (int i = 0; i <= steps; ++i) {
        float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
}

float angle_of(Vec2 v) {
    return std::atan2(v.y, v.x);
}

// The shape of one dash over the centre line `run` (at least two distinct points, turning clockwise on
// screen at every inner point, as a rectangle outline does).
ui::Path dash_shape(const std::vector<Vec2>& run, float hw) {
    std::vector<Vec2> normals;  // left of the direction of travel: the outside of the outline
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
        Vec2 d = normalised(run[i + 1] - run[i]);
        normals.push_back({d.y, -d.x});
    }
    std::vector<Vec2> shape;
    const std::size_t last = run.size() - 1;
    shape.push_back(run[0] + normals[0] * hw);
    for (std::size_t j = 1; j < last; ++j) {
        float from = angle_of(normals[j - 1]);
        float to = angle_of(normals[j]);
        while (to < from)
            to += 2 * kPi;
        arc_points(shape, run[j], hw, from, to);
    }
    float end_angle = angle_of(normals.back());
    arc_points(shape, run[last], hw, end_angle, end_angle + kPi);
    for (std::size_t j = last - 1; j >= 1; --j) {
        Vec2 n = normals[j - 1] + normals[j];
        float miter = 1.0f + gf::dot(normals[j - 1], normals[j]);
        shape.push_back(run[j] - n * (hw / std::max(miter, 1e-3f)));
    }
    float start_angle = angle_of(normals.front()) + kPi;
    arc_points(shape, run[0], hw, start_angle, start_angle + kPi);

    ui::Path path;
    path.move_to(shape[0]);
    for (std::size_t i = 1; i < shape.size(); ++i)
        path.line_to(shape[i]);
    path.close();
    return path;
}

}  // namespace

std::vector<ui::Path> dashed_rectangle_outline(Vec2 top_left, Size size, float line_width,
                                               DashPattern dashes) {
    std::vector<ui::Path> out;
    const float hw = line_width / 2;
    if (!(hw > 0) || !(size.width >= 0) || !(size.height >= 0))
        return out;
    Polyline line = outline_polyline(top_left, size);
    const float total = line.at.back();
    if (total <= 0)
        return out;

    if (!(dashes.off > 0) || !(dashes.on > 0))
        return out;

    const float period = dashes.on + dashes.off;
    const bool closed = line.points.size() > 2;
    for (float s = 0; s < total; s += period) {
        float e = std::min(s + dashes.on, total);
        // A last dash running into the first one round the corner stops a cap short of it, so that the
        // two round ends meet without overlapping.
        if (closed && s > 0)
            e = std::min(e, total - line_width);
        if (e - s <= 1e-4f)
            continue;
        std::vector<Vec2> run{point_at(line, s)};
        for (std::size_t i = 1; i + 1 < line.points.size(); ++i) {
            if (line.at[i] > s && line.at[i] < e)
                run.push_back(line.points[i]);
        }
        run.push_back(point_at(line, e));
        out.push_back(dash_shape(run, hw));
    }
    return out;
}

}  // namespace gf::nodes
