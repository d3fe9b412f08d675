/*
 * Computes each intro frame: the character's shape for the current phase and time, its foot pose,
 * the strand scene's camera matrix and the uniform blocks for the shaders. `intro_frame` measures
 * time since the intro began and within the current phase. It passes the phase time to
 * `phase_shape`, then feeds the shape both to the uniforms and to `intro_pose`, whose pose becomes
 * the bones. Phase 1 grows the character from nothing and phase 2 holds it. Phase 3 widens it and
 * turns it a quarter turn while the sphere shrinks to nothing; any later phase turns it back
 * upright and moves it across.
 */
#include "intro/intro_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace gf::intro {

namespace {

using V3 = std::array<float, 3>;

constexpr float kPi = std::numbers::pi_v<float>;

// Smoothstep, which maps 0 to 0, 0.5 to 0.5 and 1 to 1 with flat ends. The callers cap x at 1
// before calling it.
float smooth(float x) {
    return x * x * (3.0f - 2.0f * x);
}

V3 sub(V3 a, V3 b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
float dot3(V3 a, V3 b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
V3 cross3(V3 a, V3 b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
V3 normalise3(V3 a) {
    const float l = std::sqrt(dot3(a, a));
    return {a[0] / l, a[1] / l, a[2] / l};
}

// Turns counter-clockwise by `angle` radians; (1, 0) turned by π/2 gives (0, 1).
Vec2 rotated(Vec2 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

}  // namespace

PhaseShape phase_shape(std::uint8_t phase, float u, float aspect) {
    const float a = aspect;
    PhaseShape p;
    switch (phase) {
        case 1: {
            // `f` stays 0 until 3.5 s into the phase and reaches 1 at 6 s.
            const float f = std::clamp((u - 3.5f) / 2.5f, 0.0f, 1.0f);
            // At f = 0 the bracket is zero only in exact arithmetic; in f32 it can come out a hair below,
            // and the size's square root of that would be NaN rather than nothing.
            const float d = std::max((16.0f / 15.0f) * (1.0f - (f - 0.8f) * (f - 0.8f) / 0.64f), 0.0f);
            p.size = 0.1f * std::sqrt(d);
            p.sphere_radius = 0.4f * d;
            p.noise_strength = 1.5f * std::tanh(u / 2.0f);
            p.base = {0.5f * a, 0.45f};
            p.body_angle = 0;
            p.depth = 0.06f;
            p.stride = smooth(f);
            p.lift = d;
            break;
        }
        case 2:
            // Listed in the order phase 1 assigns them, these are the values phase 1 reaches at f
            // = 1. Size 0.1, sphere radius 0.4, stride and lift 1 carry over without a jump.
            p = {0.1f, 0.4f, 1.5f, {0.5f * a, 0.45f}, 0.0f, 0.06f, 1.0f, 1.0f};
            break;
        case 3: {
            // `l` eases from 0 to 1 over the first 2.5 s. At l = 0 every value equals phase 2's,
            // and at l = 1 the character sits at (a, 0.3), turned by π/2.
            const float l = smooth(std::min(u / 2.5f, 1.0f));
            p.size = 0.1f * (1.0f + 1.5f * l);
            p.sphere_radius = 0.4f * (1.0f - l);
            p.noise_strength = 1.5f + 0.6f * l;
            p.base = {0.5f * a * (1.0f - l) + a * l, 0.45f * (1.0f - l) + 0.3f * l};
            p.body_angle = (kPi / 2.0f) * l;
            p.depth = 0.06f + 0.14f * l;
            p.stride = 1;
            p.lift = 1;
            break;
        }
        default: {
            // Size follows the unsmoothed `m0`, while position, angle, pull, stride and lift
            // follow the smoothed `m`. Base, angle, depth and pull start where phase 3 ends.
            const float m0 = std::min(u / 1.5f, 1.0f);
            const float m = smooth(m0);
            p.size = 0.1f * (3.5f - 2.5f * m0);
            p.sphere_radius = 0;
            p.noise_strength = 2.1f * (1.0f + m);
            p.base = {a * (1.0f - m) + 0.25f * m, 0.3f * (1.0f - m) + 0.75f * m};
            p.body_angle = (kPi / 2.0f) * (1.0f - m);
            p.depth = 0.2f;
            p.stride = 1.0f - m;
            p.lift = 1.0f - m;
            break;
        }
    }
    return p;
}

character::CharacterPose intro_pose(const PhaseShape& shape, float t) {
    const float phi = 0.2f * kPi * t;  // one sway every ten seconds
    // `psi` is 0 at full lift and a quarter turn at zero lift. It offsets the front body's sway
    // phase and tilts the rear body.
    const float psi = (1.0f - shape.lift) * kPi / 2.0f;
    const float s = shape.size, g = shape.stride, h = shape.lift, theta = shape.body_angle;
    // Feet are placed along the body axis, turned by `theta` and offset from `base`.
    auto foot = [&](float along, float up) { return shape.base + rotated({along, up}, theta); };

    character::CharacterPose pose;
    // Front feet sit ahead and rear feet behind, by the size times the stride. They bob by
    // 0.2·lift·size, and the small phase offsets keep the feet from moving in lockstep.
    pose.front.foot_a = foot(s * g, 0.2f * h * s * std::sin(phi));
    pose.front.foot_b = foot(0.9f * s * g, 0.2f * h * s * std::sin(phi + 0.02f));
    pose.front.angle = theta + 0.1f * std::sin(phi - psi);
    pose.rear.foot_a = foot(-s * g, 0.2f * h * s * std::cos(phi - 0.01f));
    pose.rear.foot_b = foot(-0.9f * s * g, 0.2f * h * s * std::cos(phi - 0.02f));
    pose.rear.angle = theta + psi + 0.1f * std::cos(phi);
    pose.front.sway = pose.rear.sway = 0;
    pose.front.facing_right = pose.rear.facing_right = true;
    pose.rear_from_history = false;
    return pose;
}

// Looks from `kStrandEye` towards `kSpherePosition`. `r` and `u` are the camera's right and up
// axes, with `u` built from the cross product so the three axes are perpendicular.
std::array<float, 16> strand_camera(float aspect) {
    const V3 eye = kStrandEye;
    const V3 f = normalise3(sub(kSpherePosition, eye));
    const V3 r = normalise3(cross3(f, kStrandUp));
    const V3 u = cross3(r, f);
    const float c = kFocalFactor;
    // Rows of P · V: x and y scaled by the focal factor, z a constant 0.5 (reverse depth, no far plane),
    // w the distance in front of the eye.
    const std::array<std::array<float, 4>, 4> rows{{
        {c / aspect * r[0], c / aspect * r[1], c / aspect * r[2], -c / aspect * dot3(r, eye)},
        {c * u[0], c * u[1], c * u[2], -c * dot3(u, eye)},
        {0, 0, 0, kNearPlane},
        {f[0], f[1], f[2], -dot3(f, eye)},
    }};
    // The rows are transposed into a column-major array: entry (row, col) goes to `m[col * 4 +
    // row]`.
    std::array<float, 16> m{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row)
            m[col * 4 + row] = rows[row][col];
    }
    return m;
}

std::optional<IntroFrame> intro_frame(const IntroState& intro, float width, float height, Instant now) {
    // The comparisons written as `!(x > 0)` also reject NaN. Together with the finiteness checks,
    // they ensure `a` below is a finite, positive ratio.
    if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height))
        return std::nullopt;
    const float a = width / height;
    const float t = seconds(intro.since_start(now));
    const float u = seconds(intro.in_phase(now));
    const PhaseShape shape = phase_shape(intro.phase, u, a);
    constexpr float inf = std::numeric_limits<float>::infinity();

    IntroFrame frame;
    shaders::ActiveLevelUniforms& un = frame.uniforms;
    un.time = t;
    un.character_size = shape.size;
    un.camera_position = {0, 0};
    un.character_position = {a, 0};
    un.inspector_uvs_strong = {inf, inf};
    un.inspector_uvs_soft = {inf, inf};
    un.quadtree_origin = {0, 0};
    un.quadtree_expansion = 0.48f;
    un.character_depth = shape.depth;
    un.mouse_position = {inf, inf};
    un.scene_world_top_right = {inf, inf};
    un.scene_world_bottom_left = {inf, inf};
    un.pan = {0, 0};
    un.scale = 0.2f;
    un.aspect_ratio = a;
    // The inverse of the window's aspect ratio.
    un.scene_aspect_ratio = 1.0f / a;
    un.numeral_size = 0;

    TubeUniforms& tube = frame.tube_uniforms;
    tube.camera = strand_camera(a);
    tube.light_direction = {-0.440225f, -0.17609f, 0.880451f};
    // The strand animation runs at one hundredth of intro time.
    tube.time = 0.01f * t;
    tube.ambient = {0.01f, 0.01f, 0.02f};
    // Segments stop lengthening once the field's pull passes 1.
    tube.step_size = 0.04f * std::min(shape.noise_strength, 1.0f);
    tube.sphere_position = kSpherePosition;
    tube.sphere_radius = shape.sphere_radius;
    tube.noise_scale = 0.5f;
    tube.noise_strength = shape.noise_strength;
    tube.tube_thickness = 0.01f;
    tube.grid_spacing = 0.1f;
    tube.camera_position = kStrandEye;
    tube.roughness = 0.3f;

    // Bones are built from the pose at the shape's size, using the total intro time `t`, so the
    // sway continues smoothly across phase changes.
    frame.bones = character::character_bones(intro_pose(shape, t), shape.size);
    return frame;
}

}  // namespace gf::intro
