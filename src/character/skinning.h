// The character on the GPU: the skinning vertex stage, the flat-colour fragment stage and the pieces a
// pipeline needs to draw characters from one bone array (the level scene, the intro, the level select).
//
//   auto modules = gf::character::create_character_modules(device, "Character Vertex Shader",
//                                                             "Character Fragment Shader");
//   auto model = gf::character::upload_character_model(device, "Scene Character");
//   auto layout = gf::character::character_vertex_layout();      // one SkinnedVertex buffer at slot 0
//   ...build a pipeline (no culling: a character facing left is the same mesh mirrored)...
//   gf::character::draw_characters(pass, pipeline, model, visible_characters);
//
// Both stages are the common prelude followed by their own entry points. Bindings at group 0: 0 the
// `Uniforms` record, 2 `bones`, a uniform `array<Bone, 21>`: room for three characters, character i
// using bones 7i .. 7i + 6. The vertex stage scales the model by `character_size`, blends the four
// weighted bones of each vertex (mirror, then rotate, then move), maps scene units to clip space with
// `camera_position` and `scene_aspect_ratio`, and cycles the vertex colour through its channel rotations
// once every 3 s, each character a second apart. The fragment stage draws that colour opaque.
#pragma once

#include "model/model_buffers.h"
#include "platform/gpu/handle.h"
#include "shaders/uniforms.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gf::character {

// Characters one bone array can hold.
inline constexpr std::uint32_t kMaxCharacters = shaders::kShaderBones / shaders::kBonesPerCharacter;
inline constexpr std::uint32_t kUniformsBinding = 0;
inline constexpr std::uint32_t kBonesBinding = 2;

std::string character_vertex_wgsl();
std::string character_fragment_wgsl();

struct CharacterModules {
    gpu::ShaderModule vertex;    // `vs_main`
    gpu::ShaderModule fragment;  // `fs_main`
};

CharacterModules create_character_modules(const gpu::Device& device, std::string_view vertex_label,
                                          std::string_view fragment_label);

// The embedded character model through `load_mesh_skinned`, as "<label> Vertex Buffer" and
// "<label> Index Buffer". A model that does not load stops the game with its loader's message.
model::ModelBuffers upload_character_model(const gpu::Device& device, std::string_view label);

// One `SkinnedVertex` buffer, stepped per vertex.
WGPUVertexBufferLayout character_vertex_layout();

// Sets `pipeline`, binds the model and draws all its indices for instances 0 .. count (clamped to the
// characters the bone array holds); nothing for a count of 0. The caller binds group 0.
void draw_characters(WGPURenderPassEncoder pass, WGPURenderPipeline pipeline,
                     const model::ModelBuffers& model, std::uint32_t count);

}  // namespace gf::character
