// Colours and the cursor of the GUI layer; its points and rectangles are gf::Vec2 and gf::Rect from the
// base layer. Positions are logical pixels with the origin at the window's top-left corner and y growing
// downwards, unless a name says physical.
#pragma once

#include "base/rect.h"
#include "base/vec2.h"

namespace gf::ui {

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
    Vec2 position;

    static Cursor at(Vec2 p) { return {true, p}; }
    static Cursor unavailable() { return {}; }
    bool is_over(const Rect& r) const { return available && r.contains(position); }
};

}  // namespace gf::ui
