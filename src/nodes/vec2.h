// Vec2: a pair of 32-bit floats, the game's plane positions (editor units, scene units, map places).
#pragma once

namespace gf {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

}  // namespace gf
