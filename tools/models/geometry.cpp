/*
 * Builds meshes from 2D shapes: distance functions (negative inside) describe regions, the
 * outlines here turn an inset into a counter-clockwise loop of points, and the extrusions stack
 * rings of those loops from the base up through a quarter-round bevel, then close the top with a
 * fan, a zigzag strip or a band to a hole; no bottom is built. tube sweeps rings along a 3D path
 * and stroke chains capsules along a 2D one. The shape builders only append vertices and triangles
 * to the mesh passed in.
 */
#include "geometry.h"

#include <algorithm>

namespace gf::tools {

void Mesh::append(const Mesh& other) {
    // Indices of the appended mesh are shifted by the vertex count before the append: with 10
    // vertices here, other's index 2 becomes 12.
    auto offset = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (auto index : other.indices)
        indices.push_back(index + offset);
}

void Mesh::for_each_from(std::size_t first, const std::function<void(Vertex&)>& f) {
    for (std::size_t i = first; i < vertices.size(); ++i)
        f(vertices[i]);
}

// Outer half size with corners rounded by radius: for centre 0, half size 1 by 1, radius 0 and p =
// (2, 0), q is (1, -1) and the result is 1.
Sdf rounded_rect(V2 centre, V2 half_size, float radius) {
    return [=](V2 p) {
        V2 q{std::fabs(p.x - centre.x) - half_size.x + radius,
             std::fabs(p.y - centre.y) - half_size.y + radius};
        V2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}

Sdf disc(V2 centre, float radius) {
    return [=](V2 p) { return length(p - centre) - radius; };
}

Sdf capsule(V2 a, V2 b, float radius) {
    return [=](V2 p) {
        V2 ab = b - a;
        // A zero-length capsule falls back to the distance from a, which makes it a disc.
        float t = dot(ab, ab) > 0 ? std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0f, 1.0f) : 0.0f;
        return length(p - (a + ab * t)) - radius;
    };
}

Sdf unite(Sdf a, Sdf b) {
    return [=](V2 p) { return std::min(a(p), b(p)); };
}

namespace {

// Distance from `centre` along `direction` to where sdf reaches `level`.
float exit_distance(const Sdf& sdf, V2 centre, V2 direction, float level) {
    // Assumes the centre is inside (sdf below level) and the ray crosses level once; hi doubles
    // until the ray leaves or passes 100, then 48 halvings narrow the crossing. For a unit disc at
    // level 0, hi reaches 1.024 and bisection closes in on 1.
    float lo = 0, hi = 1e-3f;
    while (sdf(centre + direction * hi) < level && hi < 100)
        hi *= 2;
    for (int i = 0; i < 48; ++i) {
        float mid = 0.5f * (lo + hi);
        (sdf(centre + direction * mid) < level ? lo : hi) = mid;
    }
    return 0.5f * (lo + hi);
}

// The angle tilts a ring's normals from sideways (0) to straight up (pi / 2).
struct RingLevel {
    float inset, height, angle;
};

std::vector<RingLevel> ring_levels(const Extrusion& o) {
    // A wall up to height - bevel, then bevel_steps rings on a quarter circle ending at inset
    // bevel and full height: bevel 0.1 with two steps gives insets 0.029 and 0.1 at heights height
    // - 0.029 and height. With no steps the top ring stays at height - bevel.
    std::vector<RingLevel> levels{{0, o.base, 0}, {0, o.height - o.bevel, 0}};
    for (int k = 1; k <= o.bevel_steps; ++k) {
        float a = static_cast<float>(k) / static_cast<float>(o.bevel_steps) * kPi / 2;
        levels.push_back({o.bevel * (1 - std::cos(a)), o.height - o.bevel + o.bevel * std::sin(a), a});
    }
    return levels;
}

// The rings of one boundary: `side` +1 for an outer boundary, -1 for a hole (whose solid lies outside).
std::vector<std::vector<std::uint32_t>> boundary_rings(Mesh& mesh, const Outline& outline, const Extrusion& o,
                                                       float side) {
    std::vector<std::vector<std::uint32_t>> rings;
    auto levels = ring_levels(o);
    std::size_t count = 0;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const RingLevel& level = levels[k];
        // A hole passes a negative inset, so its bevel widens the hole away from the solid.
        std::vector<V2> points = outline(side * level.inset);
        // The quads below take the count from the last level, so every level must give the same
        // number of points, as the outlines here do.
        count = points.size();
        std::vector<std::uint32_t> ring;
        for (std::size_t i = 0; i < count; ++i) {
            V2 before = points[(i + count - 1) % count], after = points[(i + 1) % count];
            V2 t = normalise(after - before);
            // The tangent turned clockwise points out of a counter-clockwise loop; side -1 points
            // it into a hole instead.
            V2 g = V2{t.y, -t.x} * side;
            Vertex v;
            v.position = model_point(points[i], level.height);
            float c = std::cos(level.angle), s = std::sin(level.angle);
            // Blends outward with up by the ring's angle, height as the normal's y and the
            // outline's y negated as its z.
            v.normal = normalise(V3{g.x * c, s, -g.y * c});
            // Only the two wall rings take wall_colour; bevel rings use the top colour.
            v.colour = (k < 2 && o.separate_wall_colour) ? o.wall_colour : o.colour;
            ring.push_back(mesh.add(v));
        }
        rings.push_back(std::move(ring));
    }
    for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t j = (i + 1) % count;
            auto a = rings[k][i], b = rings[k][j], c = rings[k + 1][j], d = rings[k + 1][i];
            // Holes reverse the winding so their walls face into the hole.
            if (side > 0) {
                mesh.triangle(a, b, c);
                mesh.triangle(a, c, d);
            } else {
                mesh.triangle(b, a, d);
                mesh.triangle(b, d, c);
            }
        }
    }
    return rings;
}

}  // namespace

// Casts evenly spaced rays from centre, so the region must be star-shaped around it; an inset of
// 0.1 finds where sdf reaches -0.1.
Outline star_outline(Sdf sdf, V2 centre, int segments) {
    return [=](float inset) {
        std::vector<V2> points;
        for (int i = 0; i < segments; ++i) {
            float theta = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            V2 direction{std::cos(theta), std::sin(theta)};
            points.push_back(centre + direction * exit_distance(sdf, centre, direction, -inset));
        }
        return points;
    };
}

// Half circles of per_end points, first around b, then around a; per_end must be at least 2, and
// inset shrinks the radius.
Outline capsule_outline(V2 a, V2 b, float radius, int per_end) {
    return [=](float inset) {
        std::vector<V2> points;
        V2 d = b - a;
        float heading = std::atan2(d.y, d.x);
        for (int end = 0; end < 2; ++end) {
            V2 centre = end == 0 ? b : a;
            for (int k = 0; k < per_end; ++k) {
                float angle = heading - kPi / 2 + kPi * static_cast<float>(end) +
                              kPi * static_cast<float>(k) / static_cast<float>(per_end - 1);
                points.push_back(centre + V2{std::cos(angle), std::sin(angle)} * (radius - inset));
            }
        }
        return points;
    };
}

// Quarter arcs of per_corner points, corners counter-clockwise from top right, joined by straight
// edges; per_corner must be at least 2 and inset should not exceed radius.
Outline rounded_rect_outline(V2 centre, V2 half_size, float radius, int per_corner) {
    return [=](float inset) {
        std::vector<V2> points;
        V2 inner{half_size.x - radius, half_size.y - radius};
        V2 corners[4] = {{inner.x, inner.y}, {-inner.x, inner.y}, {-inner.x, -inner.y}, {inner.x, -inner.y}};
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < per_corner; ++k) {
                float a =
                    (static_cast<float>(c) + static_cast<float>(k) / static_cast<float>(per_corner - 1)) *
                    kPi / 2;
                points.push_back(centre + corners[c] + V2{std::cos(a), std::sin(a)} * (radius - inset));
            }
        }
        return points;
    };
}

void extrude(Mesh& mesh, const Sdf& sdf, V2 centre, const Extrusion& o) {
    extrude(mesh, star_outline(sdf, centre, o.segments), centre, o);
}

// The top is a fan from one vertex at centre and full height, so centre must see every point of
// the top ring.
void extrude(Mesh& mesh, const Outline& outline, V2 centre, const Extrusion& o) {
    auto rings = boundary_rings(mesh, outline, o, 1);
    Vertex top;
    top.position = model_point(centre, o.height);
    top.normal = {0, 1, 0};
    top.colour = o.colour;
    auto middle = mesh.add(top);
    const auto& last = rings.back();
    for (std::size_t i = 0; i < last.size(); ++i)
        mesh.triangle(middle, last[i], last[(i + 1) % last.size()]);
}

// The top is a strip between the ring's own points, with no centre, so it fits only convex
// outlines.
void extrude_convex(Mesh& mesh, const Outline& outline, const Extrusion& o) {
    auto rings = boundary_rings(mesh, outline, o, 1);
    const auto& top = rings.back();
    if (top.size() < 3)
        return;
    // A strip zigzagging from the outline's first point to the point halfway round: every triangle keeps
    // the outline's turning order, so it faces up like the rest of the top.
    std::size_t left = 0, right = top.size() - 1;
    // For five points this gives (0, 1, 4), (1, 3, 4) and (1, 2, 3), the n - 2 triangles a polygon
    // needs.
    while (right - left >= 2) {
        mesh.triangle(top[left], top[left + 1], top[right]);
        ++left;
        if (right - left < 2)
            break;
        mesh.triangle(top[left], top[right - 1], top[right]);
        --right;
    }
}

// The top band pairs point i of the outer ring with point i of the inner, so both outlines are
// expected to have the same count and matching starts.
void extrude_frame(Mesh& mesh, const Outline& outer, const Outline& inner, const Extrusion& o) {
    auto outside = boundary_rings(mesh, outer, o, 1);
    auto hole = boundary_rings(mesh, inner, o, -1);
    const auto& a = outside.back();
    const auto& b = hole.back();
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = (i + 1) % n;
        mesh.triangle(a[i], a[j], b[j]);
        mesh.triangle(a[i], b[j], b[i]);
    }
}

// Fewer than two points build nothing.
void tube(Mesh& mesh, const std::vector<V3>& points, float radius, int sides, Colour colour) {
    if (points.size() < 2)
        return;
    std::vector<std::vector<std::uint32_t>> rings;
    V3 first_tangent = normalise(points[1] - points[0]);
    // Starts from up, or from x when the path runs nearly vertical, so the projection below never
    // starts parallel to the tangent.
    V3 normal = std::fabs(first_tangent.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
    std::vector<V3> tangents;
    for (std::size_t k = 0; k < points.size(); ++k) {
        V3 before = k > 0 ? points[k] - points[k - 1] : points[1] - points[0];
        V3 after = k + 1 < points.size() ? points[k + 1] - points[k] : before;
        // Each ring is tilted to the bisector of the segments meeting there; the ends use their
        // single segment.
        V3 t = normalise(normalise(before) + normalise(after));
        tangents.push_back(t);
        // Carrying the previous normal forward and removing its tangent part keeps consecutive
        // rings from twisting.
        normal = normalise(normal - t * dot(normal, t));
        V3 binormal = cross(t, normal);
        std::vector<std::uint32_t> ring;
        for (int i = 0; i < sides; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
            V3 out = normal * std::cos(a) + binormal * std::sin(a);
            Vertex v;
            v.position = points[k] + out * radius;
            v.normal = out;
            v.colour = colour;
            ring.push_back(mesh.add(v));
        }
        rings.push_back(std::move(ring));
    }
    for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
        for (int i = 0; i < sides; ++i) {
            int j = (i + 1) % sides;
            mesh.triangle(rings[k][i], rings[k][j], rings[k + 1][j]);
            mesh.triangle(rings[k][i], rings[k + 1][j], rings[k + 1][i]);
        }
    }
    // Flat caps at both ends.
    for (int end = 0; end < 2; ++end) {
        std::size_t k = end == 0 ? 0 : points.size() - 1;
        // Cap vertices copy the end rings with the cap's normal so the caps shade flat; the start
        // cap winds the other way because it faces back along the path.
        V3 facing = end == 0 ? tangents[k] * -1.0f : tangents[k];
        Vertex centre;
        centre.position = points[k];
        centre.normal = facing;
        centre.colour = colour;
        auto middle = mesh.add(centre);
        std::vector<std::uint32_t> cap;
        for (auto index : rings[k]) {
            Vertex v = mesh.vertices[index];
            v.normal = facing;
            cap.push_back(mesh.add(v));
        }
        for (int i = 0; i < sides; ++i) {
            int j = (i + 1) % sides;
            if (end == 0) {
                mesh.triangle(middle, cap[j], cap[i]);
            } else {
                mesh.triangle(middle, cap[i], cap[j]);
            }
        }
    }
}

// One point becomes a disc of diameter width; longer paths become one capsule extrusion per
// segment, overlapping at the joints; an empty path builds nothing.
void stroke(Mesh& mesh, const std::vector<V2>& points, float width, const Extrusion& options) {
    if (points.size() == 1) {
        extrude(mesh, disc(points[0], width / 2), points[0], options);
        return;
    }
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        V2 a = points[i], b = points[i + 1];
        extrude(mesh, capsule_outline(a, b, width / 2, 10), (a + b) * 0.5f, options);
    }
}

}  // namespace gf::tools
