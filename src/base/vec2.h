// Vec2: a pair of 32-bit floats, the game's one plane vector: editor units, scene units, map places,
// logical pixels of the GUI layer.
#pragma once

#include <cmath>

namespace gf {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { return x += o.x, y += o.y, *this; }
    constexpr Vec2& operator-=(Vec2 o) { return x -= o.x, y -= o.y, *this; }
    constexpr Vec2& operator*=(float s) { return x *= s, y *= s, *this; }
    friend constexpr bool operator==(const Vec2&, const Vec2&) = default;
};

inline float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
constexpr float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
constexpr float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
// The unit vector along `v`, or zero for a zero vector (never NaN).
inline Vec2 normalised(Vec2 v) {
    float l = length(v);
    return l > 0 ? Vec2{v.x / l, v.y / l} : Vec2{};
}
constexpr Vec2 perpendicular(Vec2 v) {
    return {-v.y, v.x};
}
// a·(1 − t) + b·t, so that t = 1 lands exactly on b.
constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return a * (1.0f - t) + b * t;
}

}  // namespace gf
