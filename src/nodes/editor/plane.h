// Small arithmetic on editor-plane points, kept inside the editor so that it never clashes with
// operators another module may give `Vec2`.
#pragma once

#include "base/vec2.h"

#include <cmath>

namespace gf::nodes::plane {

constexpr Vec2 add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 mul(Vec2 a, float s) { return {a.x * s, a.y * s}; }
using gf::dot;
using gf::length;

}  // namespace gf::nodes::plane
