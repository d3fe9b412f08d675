/*
 * Turns flattened subpaths into indexed triangles appended to a DrawList, in physical pixels. A
 * fill pushes each subpath's points once, then fans them when convex or ear clips them using
 * scratch.ring; subpaths with under three points or almost no area are skipped. A stroke first
 * cuts dashes into scratch.dashed when the pattern is usable, then for each subpath emits one quad
 * per segment, then the joins, then any round caps. Every vertex goes through Emitter, so triangle
 * indices are simply the order of emission.
 */
#include "platform/ui/tessellate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gf::ui {

namespace {

// The largest gap in pixels allowed between an arc and the chords that replace it; arc_steps
// derives its angle step from it.
constexpr float kTolerance = 0.25f;

struct Emitter {
    DrawList& out;
    VertexPaint paint;
    // The index returned is the vertex count before the push, so it is the new vertex's own index;
    // both texture coordinates are zero.
    std::uint32_t operator()(Vec2 p) const {
        std::uint32_t index = out.vertex_count();
        out.vertex({p.x, p.y, paint.colour, 0, 0, paint.paint});
        return index;
    }
};

// Shoelace sum over the closed ring, wrapping the last point back to the first; only the sign is
// used by ear_clip, and only the magnitude by tessellate_fill.
float signed_area(const Vec2* p, std::uint32_t n) {
    float area = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        area += cross(p[i], p[(i + 1) % n]);
    return area / 2;
}

// Near-collinear turns are skipped, so extra points along a straight edge do not break convexity,
// and a ring whose turns are all near zero counts as convex.
bool is_convex(const Vec2* p, std::uint32_t n) {
    int sign = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        float c = cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]);
        if (std::abs(c) < 1e-6f)
            continue;
        int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

// True unless the three edge tests disagree in sign, so points on an edge or corner count as
// inside, for either winding.
bool inside_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    float d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// ring holds indices local to the subpath and base shifts them into the draw list. guard counts
// consecutive failed tries and is reset by each cut ear, so once it reaches the ring's size a full
// lap has found no ear and the loop stops.
void ear_clip(const Vec2* p, std::uint32_t n, std::uint32_t base, DrawList& out,
              std::vector<std::uint32_t>& ring) {
    ring.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        ring[i] = i;
    float orientation = signed_area(p, n) > 0 ? 1.0f : -1.0f;
    std::size_t guard = 0;
    std::size_t i = 0;
    while (ring.size() > 3 && guard < ring.size()) {
        std::size_t count = ring.size();
        std::uint32_t a = ring[(i + count - 1) % count], b = ring[i % count], c = ring[(i + 1) % count];
        // The corner at b is convex only when its turn has the same sign as the whole ring's
        // winding.
        bool ear = cross(p[b] - p[a], p[c] - p[b]) * orientation > 0;
        for (std::size_t k = 0; ear && k < count; ++k) {
            std::uint32_t v = ring[k];
            if (v != a && v != b && v != c && inside_triangle(p[v], p[a], p[b], p[c]))
                ear = false;
        }
        if (ear) {
            out.triangle(base + a, base + b, base + c);
            // After the erase, position i already holds the old c, so the next try starts from the
            // following corner.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % count));
            guard = 0;
        } else {
            ++i;
            ++guard;
        }
        i %= ring.size();
    }
    // What is left is a triangle, or a tangle no ear can be cut from: fan it.
    for (std::size_t k = 1; k + 1 < ring.size(); ++k)
        out.triangle(base + ring[0], base + ring[k], base + ring[k + 1]);
}

// Step from sagitta = r(1 - cos(step/2)). For radius 4, step = 2·acos(0.9375) ≈ 0.711 rad, so a
// half circle (sweep π) takes ceil(4.42) = 5 steps. Radii at or below the tolerance take 1 step,
// and the count is clamped to 1..256.
int arc_steps(float radius, float sweep) {
    if (radius <= kTolerance)
        return 1;
    float step = 2 * std::acos(1 - kTolerance / radius);
    return std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 1, 256);
}

// A fan around `centre` from direction `from` turning by `sweep` radians.
void fan(const Emitter& emit, DrawList& out, Vec2 centre, float radius, Vec2 from, float sweep) {
    // Emits the centre plus steps + 1 rim points; `from` is scaled by radius, so it is used as a
    // unit vector, and the sign of sweep sets the direction.
    int steps = arc_steps(radius, sweep);
    float start = std::atan2(from.y, from.x);
    std::uint32_t c = emit(centre);
    std::uint32_t previous = emit(centre + from * radius);
    for (int i = 1; i <= steps; ++i) {
        float angle = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
        std::uint32_t next = emit({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
        out.triangle(c, previous, next);
        previous = next;
    }
}

void join(const Emitter& emit, DrawList& out, Vec2 p, Vec2 d0, Vec2 d1, float hw, LineJoin kind) {
    // d0 and d1 are the unit directions of the incoming and outgoing segments; a straight
    // continuation needs no join, but a full reversal (zero turn, negative dot) still gets one.
    float turn = cross(d0, d1);
    if (std::abs(turn) < 1e-6f && dot(d0, d1) > 0)
        return;
    Vec2 n0 = perpendicular(d0), n1 = perpendicular(d1);
    // The gap opens on the side away from the turn.
    float side = turn > 0 ? -1.0f : 1.0f;
    // a and b point to the outer corners of the two segment quads at p, where the wedge-shaped gap
    // between them lies.
    Vec2 a = n0 * side, b = n1 * side;
    if (kind == LineJoin::Round) {
        // The signed angle from a to b, so the round join's fan turns across the gap and not
        // around the long way.
        float sweep = std::atan2(cross(a, b), dot(a, b));
        fan(emit, out, p, hw, a, sweep);
        return;
    }
    std::uint32_t c = emit(p), ia = emit(p + a * hw), ib = emit(p + b * hw);
    if (kind == LineJoin::Miter) {
        // m bisects the gap and cos_half is the cosine of half its angle, so the miter tip lies hw
        // / cos_half from p. For a right-angle turn, cos_half ≈ 0.707 and the tip lies about 1.41
        // half-widths out.
        Vec2 m = normalised(a + b);
        float cos_half = dot(m, a);
        // Miters longer than four half-widths become bevels.
        if (cos_half > 0.25f) {
            std::uint32_t im = emit(p + m * (hw / cos_half));
            out.triangle(c, ia, im);
            out.triangle(c, im, ib);
            return;
        }
    }
    // Bevel: a single triangle that closes the gap; it also serves miters that are too long.
    out.triangle(c, ia, ib);
}

void stroke_polyline(const Vec2* p, std::uint32_t n, bool closed, float hw, LineCap cap, LineJoin line_join,
                     DrawList& out, const Emitter& emit) {
    if (n < 2)
        return;
    // A closed subpath has one more segment, from the last point back to the first.
    std::uint32_t segments = closed ? n : n - 1;
    auto direction = [&](std::uint32_t s) { return normalised(p[(s + 1) % n] - p[s]); };
    for (std::uint32_t s = 0; s < segments; ++s) {
        Vec2 a = p[s], b = p[(s + 1) % n];
        Vec2 d = direction(s);
        // Square caps lengthen only the first and last segments by a half-width.
        if (!closed && cap == LineCap::Square) {
            if (s == 0)
                a = a - d * hw;
            if (s == segments - 1)
                b = b + d * hw;
        }
        Vec2 offset = perpendicular(d) * hw;
        std::uint32_t i0 = emit(a + offset), i1 = emit(a - offset), i2 = emit(b - offset),
                      i3 = emit(b + offset);
        out.triangle(i0, i1, i2);
        out.triangle(i0, i2, i3);
    }
    // Closed subpaths get a join at every vertex, open ones only at interior vertices; for v = 0
    // on a closed path the incoming segment is the last one.
    for (std::uint32_t v = closed ? 0 : 1; v < (closed ? n : n - 1); ++v) {
        std::uint32_t incoming = (v + segments - 1) % segments;
        join(emit, out, p[v], direction(incoming), direction(v % segments), hw, line_join);
    }
    if (!closed && cap == LineCap::Round) {
        constexpr float pi = std::numbers::pi_v<float>;
        Vec2 d0 = direction(0), d1 = direction(segments - 1);
        // Each cap is a half circle swept from one side of the line to the other around the end
        // point.
        fan(emit, out, p[0], hw, perpendicular(d0), pi);
        fan(emit, out, p[n - 1], hw, perpendicular(d1) * -1.0f, pi);
    }
}

// Cuts the polylines into the "on" pieces of the dash pattern.
void cut_dashes(const Polylines& in, const std::vector<float>& dashes, float offset, Polylines& out) {
    // The output is cleared first because the scratch polylines are reused between calls.
    out.clear();
    float period = 0;
    for (float d : dashes)
        period += d;
    for (const auto& sub : in.subpaths) {
        // Where in the pattern the subpath starts.
        std::size_t dash = 0;
        float left = dashes[0];
        // The offset is walked through the pattern. With dashes {4, 2} and offset 5, the phase is
        // 5: 4 of it finishes dash 0, and 1 more leaves 1 pixel of gap before the next dash
        // starts.
        float phase = std::fmod(offset, period);
        if (phase < 0)
            phase += period;
        while (phase > 0) {
            float take = std::min(phase, left);
            phase -= take;
            left -= take;
            if (left <= 0) {
                dash = (dash + 1) % dashes.size();
                left = dashes[dash];
            }
        }
        // Even entries of the pattern are drawn and odd entries are gaps.
        bool on = dash % 2 == 0;
        auto open_piece = [&](Vec2 p) {
            // Each piece starts as a new open subpath, so dashes cut from a closed path get caps
            // at their ends, not joins.
            out.subpaths.push_back({static_cast<std::uint32_t>(out.points.size()), 1, false});
            out.points.push_back(p);
        };
        if (on)
            open_piece(in.points[sub.first]);
        std::uint32_t edges = sub.closed ? sub.count : sub.count - 1;
        for (std::uint32_t e = 0; e < edges; ++e) {
            Vec2 a = in.points[sub.first + e], b = in.points[sub.first + (e + 1) % sub.count];
            float edge = length(b - a);
            float walked = 0;
            while (edge - walked > left) {
                walked += left;
                Vec2 cut = a + (b - a) * (walked / edge);
                if (on) {
                    out.points.push_back(cut);
                    ++out.subpaths.back().count;
                } else {
                    open_piece(cut);
                }
                on = !on;
                dash = (dash + 1) % dashes.size();
                left = dashes[dash];
            }
            // Whatever remains of the current pattern entry carries over to the next edge, so a
            // dash can run around a corner.
            left -= edge - walked;
            if (on) {
                out.points.push_back(b);
                ++out.subpaths.back().count;
            }
        }
    }
}

}  // namespace

void tessellate_fill(const Polylines& polylines, VertexPaint paint, DrawList& out,
                     TessellationScratch& scratch) {
    Emitter emit{out, paint};
    for (const auto& sub : polylines.subpaths) {
        if (sub.count < 3)
            continue;
        const Vec2* p = &polylines.points[sub.first];
        if (std::abs(signed_area(p, sub.count)) < 1e-6f)
            continue;
        // Reserves room for the n vertices and n - 2 triangles; base is the index the first point
        // receives, and the triangles below are offset from it.
        std::uint32_t base = out.reserve(sub.count, (sub.count - 2) * 3);
        for (std::uint32_t i = 0; i < sub.count; ++i)
            emit(p[i]);
        if (is_convex(p, sub.count)) {
            for (std::uint32_t i = 1; i + 1 < sub.count; ++i)
                out.triangle(base, base + i, base + i + 1);
        } else {
            ear_clip(p, sub.count, base, out, scratch.ring);
        }
    }
}

void tessellate_stroke(const Polylines& polylines, float width, LineCap cap, LineJoin line_join,
                       const std::vector<float>& dashes, float dash_offset, VertexPaint paint, DrawList& out,
                       TessellationScratch& scratch) {
    // Written as a negation so that a NaN width is rejected as well.
    if (!(width > 0))
        return;
    float period = 0;
    bool valid_dashes = !dashes.empty();
    for (float d : dashes) {
        // A negative or NaN length disables dashing, and so does a pattern summing to zero; the
        // stroke is then drawn solid.
        if (!(d >= 0))
            valid_dashes = false;
        period += d;
    }
    const Polylines* lines = &polylines;
    if (valid_dashes && period > 0) {
        cut_dashes(polylines, dashes, dash_offset, scratch.dashed);
        lines = &scratch.dashed;
    }
    Emitter emit{out, paint};
    for (const auto& sub : lines->subpaths) {
        // A rough per-subpath reservation; joins and caps can emit more than this.
        out.reserve(sub.count * 8, sub.count * 12);
        stroke_polyline(&lines->points[sub.first], sub.count, sub.closed, width / 2, cap, line_join, out,
                        emit);
    }
}

}  // namespace gf::ui
