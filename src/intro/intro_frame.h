// What the intro's 3-D scene draws in one frame, worked out on the processor from the phase clock: the
// character's uniform record and seven bones, and the strands' uniform record (camera, light, the
// invisible sphere the strands flow around, the noise field's strength).
//
//   auto frame = gf::intro::intro_frame(intro, width, height, now);   // nullopt for an empty area
//
// By phase, the character and the sphere grow from nothing (phase 1, overshooting at 5.5 s and settling
// at 6 s on the prompt's values), hold still at the prompt (phase 2), walk to the right edge turning a
// quarter turn while the sphere shrinks away (phase 3), and shrink into the top-left quarter as the
// strands speed up (phase 4). The character's scene x runs from 0 to the area's aspect ratio A, y from
// 0 (bottom) to 1. Everything is a pure function of the state, the area and the instant.
#pragma once

#include "base/vec2.h"
#include "character/character_pose.h"
#include "intro/intro_state.h"
#include "shaders/uniforms.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace gf::intro {

// The strand shaders' uniform record, 144 bytes in the uniform buffer layout (each vec3 followed by
// the f32 that fills its 16-byte slot).
struct TubeUniforms {
    std::array<float, 16> camera{};  // projection × view, column-major
    std::array<float, 3> light_direction{};
    float time = 0;
    std::array<float, 3> ambient{};
    float step_size = 0;
    std::array<float, 3> sphere_position{};
    float sphere_radius = 0;
    float noise_scale = 0;
    float noise_strength = 0;
    float tube_thickness = 0;
    float grid_spacing = 0;
    std::array<float, 3> camera_position{};
    float roughness = 0;
};
inline constexpr std::size_t kTubeUniformsBytes = 144;
static_assert(sizeof(TubeUniforms) == kTubeUniformsBytes);
static_assert(offsetof(TubeUniforms, light_direction) == 64);
static_assert(offsetof(TubeUniforms, sphere_position) == 96);
static_assert(offsetof(TubeUniforms, noise_scale) == 112);
static_assert(offsetof(TubeUniforms, camera_position) == 128);
static_assert(offsetof(TubeUniforms, roughness) == 140);

// The strands' camera and the sphere they flow around.
inline constexpr std::array<float, 3> kStrandEye{-5.0f, 0.0f, 0.0f};
inline constexpr std::array<float, 3> kSpherePosition{1.6f, 4.0f, 1.6f};
inline constexpr std::array<float, 3> kStrandUp{0.0f, 0.70710677f, -0.70710677f};
// 1 / tan 15°: a vertical field of view of 30°.
inline constexpr float kFocalFactor = 3.732051f;
inline constexpr float kNearPlane = 0.5f;

// The phase table's values at `u` seconds into `phase`, for an area of aspect ratio `aspect`.
struct PhaseShape {
    float size = 0;           // the character's size
    float sphere_radius = 0;  // the strands' obstacle
    float noise_strength = 0;
    Vec2 base;  // where the character stands
    float body_angle = 0;
    float depth = 0;   // added to the character's clip-space depth
    float stride = 0;  // G: how far the feet stand apart
    float lift = 0;    // H: how much the feet sway
};
PhaseShape phase_shape(std::uint8_t phase, float u, float aspect);

// The character's idle sway at `t` seconds since the intro began, over a phase shape.
character::CharacterPose intro_pose(const PhaseShape& shape, float t);

// The strands' projection × view for an area of aspect ratio `aspect`: a right-handed look-at from
// the eye to the sphere and a reverse-depth perspective with no far plane (depth = 0.5 / distance).
std::array<float, 16> strand_camera(float aspect);

struct IntroFrame {
    shaders::ActiveLevelUniforms uniforms;
    TubeUniforms tube_uniforms;
    character::CharacterBones bones{};
};

// IntroProgram::draw's records for an area of `width` by `height`; nothing for an area without room
// (a minimised window), which then draws nothing.
std::optional<IntroFrame> intro_frame(const IntroState& intro, float width, float height, Instant now);

}  // namespace gf::intro
