// The per-frame uniform records shared by the scene, intro, node editor and player shaders, written to the
// GPU as their raw bytes (the WGSL `Uniforms` and `Bone` of the common prelude read the same layout).
#pragma once

#include "base/vec2.h"

#include <cstddef>
#include <cstdint>

namespace gf::shaders {

struct ActiveLevelUniforms {
    float time = 0.0f;
    float character_size = 0.0f;
    Vec2 camera_position;
    Vec2 character_position;
    Vec2 inspector_uvs_strong;
    Vec2 inspector_uvs_soft;
    Vec2 quadtree_origin;
    float quadtree_expansion = 0.0f;
    float character_depth = 0.0f;
    Vec2 mouse_position;
    Vec2 scene_world_top_right;
    Vec2 scene_world_bottom_left;
    Vec2 pan;
    float scale = 0.0f;
    float aspect_ratio = 0.0f;
    float scene_aspect_ratio = 0.0f;
    float numeral_size = 0.0f;
};

// The record's bytes, and the size of every uniform buffer that holds it (rounded up to 16).
inline constexpr std::size_t kActiveLevelUniformsBytes = 104;
inline constexpr std::uint64_t kActiveLevelUniformBufferSize = 112;
static_assert(sizeof(ActiveLevelUniforms) == kActiveLevelUniformsBytes);
static_assert(offsetof(ActiveLevelUniforms, mouse_position) == 56);
static_assert(offsetof(ActiveLevelUniforms, numeral_size) == 100);

// One bone of a character: where its rest-space origin lands in scene units, its angle in radians, and
// +1 or -1 to flip the model's x before rotating. Seven per character; shaders hold arrays of 21.
struct Bone {
    Vec2 position;
    float angle = 0.0f;
    float mirror = 1.0f;
};
static_assert(sizeof(Bone) == 16);

inline constexpr std::size_t kBonesPerCharacter = 7;
inline constexpr std::size_t kShaderBones = 21;

}  // namespace gf::shaders
