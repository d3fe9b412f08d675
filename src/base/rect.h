// Rect: an axis-aligned rectangle by its top-left corner and size. The GUI layer's bounds, the
// editor's widget rectangles and the scene square are all this type; positions are logical pixels
// with y growing downwards unless a name says otherwise.
#pragma once

#include <algorithm>

#include "base/vec2.h"

namespace gf {

struct Size {
    float width = 0;
    float height = 0;
    friend constexpr bool operator==(Size, Size) = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Vec2 position() const { return {x, y}; }
    constexpr Size size() const { return {width, height}; }
    constexpr Vec2 centre() const { return {x + width / 2, y + height / 2}; }
    constexpr float right() const { return x + width; }
    constexpr float bottom() const { return y + height; }
    // Left and top edges inside, right and bottom edges outside.
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr Rect intersection(const Rect& o) const {
        float l = std::max(x, o.x), t = std::max(y, o.y);
        float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        return {l, t, std::max(r - l, 0.0f), std::max(b - t, 0.0f)};
    }
    constexpr Rect scaled(float s) const { return {x * s, y * s, width * s, height * s}; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace gf
