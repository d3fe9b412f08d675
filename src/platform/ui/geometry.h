// Points, sizes, rectangles and colours of the GUI layer. Positions are logical pixels with the origin
// at the window's top-left corner and y growing downwards, unless a name says physical.
#pragma once

#include <algorithm>
#include <cmath>

namespace gf::ui {

struct Vector {
    float x = 0;
    float y = 0;
    friend Vector operator+(Vector a, Vector b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector operator-(Vector a, Vector b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector operator*(Vector a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector, Vector) = default;
};

using Point = Vector;

inline float length(Vector v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline float dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y; }
inline float cross(Vector a, Vector b) { return a.x * b.y - a.y * b.x; }
inline Vector normalised(Vector v) {
    float l = length(v);
    return l > 0 ? Vector{v.x / l, v.y / l} : Vector{};
}
inline Vector perpendicular(Vector v) { return {-v.y, v.x}; }

struct Size {
    float width = 0;
    float height = 0;
    friend bool operator==(Size, Size) = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    Point position() const { return {x, y}; }
    Size size() const { return {width, height}; }
    Point centre() const { return {x + width / 2, y + height / 2}; }
    float right() const { return x + width; }
    float bottom() const { return y + height; }
    // Left and top edges inside, right and bottom edges outside.
    bool contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    Rect intersection(const Rect& o) const {
        float l = std::max(x, o.x), t = std::max(y, o.y);
        float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        return {l, t, std::max(r - l, 0.0f), std::max(b - t, 0.0f)};
    }
    Rect scaled(float s) const { return {x * s, y * s, width * s, height * s}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A colour with straight (not premultiplied) alpha, its channels in sRGB as designers write them.
struct Colour {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    Colour with_alpha(float alpha) const { return {r, g, b, alpha}; }
    friend bool operator==(Colour, Colour) = default;

    static constexpr Colour white() { return {1, 1, 1, 1}; }
    static constexpr Colour black() { return {0, 0, 0, 1}; }
    static constexpr Colour transparent() { return {0, 0, 0, 0}; }
};

// Where the pointer is: a position, or unavailable (outside the window, before any move).
struct Cursor {
    bool available = false;
    Point position;

    static Cursor at(Point p) { return {true, p}; }
    static Cursor unavailable() { return {}; }
    bool is_over(const Rect& r) const { return available && r.contains(position); }
};

}  // namespace gf::ui
