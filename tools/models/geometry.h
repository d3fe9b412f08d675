// Mesh building for the model generator: a small vector type, a vertex record with every attribute the
// game's models may carry, and shape builders (bevelled extrusions of star-shaped outlines, frames,
// tubes and flat fans). Plane coordinates (X, Y) are the drawing plane of the node editor and the level
// select; a plane point at height H becomes the model point (X, H, -Y), which the game's shaders turn
// back into (X, Y, H). Triangles are wound counter-clockwise seen from outside.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace gf::tools {

constexpr float kPi = 3.14159265358979f;

struct V2 {
    float x = 0, y = 0;
};
struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline V2 operator*(V2 a, float s) {
    return {a.x * s, a.y * s};
}
inline float dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float length(V2 a) {
    return std::sqrt(dot(a, a));
}
inline V2 normalise(V2 a) {
    float l = length(a);
    return l > 0 ? a * (1.0f / l) : V2{0, 0};
}
inline V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(V3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline V3 normalise(V3 a) {
    float l = std::sqrt(dot(a, a));
    return l > 0 ? a * (1.0f / l) : V3{0, 0, 0};
}
inline V2 rotate(V2 a, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {c * a.x - s * a.y, s * a.x + c * a.y};
}

// Plane point and height to model point, and the same for directions.
inline V3 model_point(V2 p, float height) {
    return {p.x, height, -p.y};
}

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
};

struct Vertex {
    V3 position;
    V3 normal{0, 1, 0};
    Colour colour;
    V2 uv;
    std::array<std::uint8_t, 4> joints{0, 0, 0, 0};
    std::array<float, 4> weights{1, 0, 0, 0};
    V3 morph_position;
    V3 morph_normal;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    std::uint32_t add(const Vertex& v) {
        vertices.push_back(v);
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        indices.insert(indices.end(), {a, b, c});
    }
    void append(const Mesh& other);
    // Applies f to every vertex added since `first`.
    void for_each_from(std::size_t first, const std::function<void(Vertex&)>& f);
};

// A signed distance in the plane: negative inside.
using Sdf = std::function<float(V2)>;

Sdf rounded_rect(V2 centre, V2 half_size, float radius);
Sdf disc(V2 centre, float radius);
Sdf capsule(V2 a, V2 b, float radius);
Sdf unite(Sdf a, Sdf b);

struct Extrusion {
    float base = 0;       // height of the bottom edge
    float height = 0.1f;  // height of the flat top
    float bevel = 0.02f;  // radius of the rounded edge between wall and top
    int bevel_steps = 3;
    int segments = 48;   // points around the outline
    Colour colour;       // top and bevel
    Colour wall_colour;  // the wall below the bevel
    bool separate_wall_colour = false;
};

// A closed counter-clockwise outline moved inwards by `inset`; every inset gives the same point count.
using Outline = std::function<std::vector<V2>(float inset)>;

// The outline of sdf < 0 sampled by angle around `centre` (the region must be star-shaped from it).
Outline star_outline(Sdf sdf, V2 centre, int segments);
// A capsule from a to b with `per_end` points on each round end.
Outline capsule_outline(V2 a, V2 b, float radius, int per_end);
// A rounded rectangle with `per_corner` points on each corner arc.
Outline rounded_rect_outline(V2 centre, V2 half_size, float radius, int per_corner);

// Extrudes the region sdf < 0, which must be star-shaped seen from `centre`, with a rounded top edge.
void extrude(Mesh& mesh, const Sdf& sdf, V2 centre, const Extrusion& options);
void extrude(Mesh& mesh, const Outline& outline, V2 centre, const Extrusion& options);
// The same for a convex outline, its top closed by triangles between the outline's own points and no
// vertex inside it: for a plate whose vertex stage moves parts of its outline apart, where an inner
// vertex would stay behind.
void extrude_convex(Mesh& mesh, const Outline& outline, const Extrusion& options);

// A plate with a hole between two outlines of the same point count, with rounded edges outside and
// inside; the hole's outline shrinks by a negative inset.
void extrude_frame(Mesh& mesh, const Outline& outer, const Outline& inner, const Extrusion& options);

// A round tube through the model points, closed with flat caps.
void tube(Mesh& mesh, const std::vector<V3>& points, float radius, int sides, Colour colour);

// A stroke of capsules along a plane polyline: thick bevelled lettering.
void stroke(Mesh& mesh, const std::vector<V2>& points, float width, const Extrusion& options);

}  // namespace gf::tools
