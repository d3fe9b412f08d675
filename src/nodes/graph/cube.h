// The cube ray tracer of the `Cube` node on the processor.
//
// A camera circles a cube of half-size 1 at radius 5 and height 2.5, half a radian per second, and looks
// at its centre; (x, y) bend the ray with a field-of-view factor of 0.5 and the hit face is lit by two
// lights. The WGSL twin `raytrace_cube` (assets/shaders/raytrace_cube.wgsl) makes the same steps, with two
// intended differences that each side keeps: the first light weighs 0.5 on screen and 1.0 here, so a lit
// face is brighter in the terrain than in the picture; and the face normal takes the sign of the ray
// direction from WGSL's `sign` (0 for a zero component) on screen and from the sign bit here (+0.0 is +1,
// -0.0 is -1).
#pragma once

namespace gf::nodes {

enum class CubeSignRule {
    SignBit,     // the processor's rule
    ZeroIsZero,  // WGSL's `sign`
};

struct CubeStyle {
    float first_light_weight = 1.0f;
    CubeSignRule sign_rule = CubeSignRule::SignBit;
};

inline constexpr CubeStyle kProcessorCube{1.0f, CubeSignRule::SignBit};
inline constexpr CubeStyle kScreenCube{0.5f, CubeSignRule::ZeroIsZero};

// The `Cube` node's value on the processor.
float raytrace_cube(float x, float y, float t, CubeStyle style = kProcessorCube);

}  // namespace gf::nodes
