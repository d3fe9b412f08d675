// The intro's scene on the GPU, without a framebuffer of its own: the strands, regenerated every frame
// by a compute pass into a storage buffer and drawn as instanced rings, and the skinned character. The
// intro draws it through `IntroScenePipeline`; the level select owns a second copy for its own scene.
//
//   auto scene = gf::intro::IntroPipeline::create(device, frame_format);
//   scene.write_tube_uniforms(queue, frame.tube_uniforms);
//   scene.write_uniforms(queue, frame.uniforms, frame.bones);
//   scene.dispatch_noodles(encoder);                  // before the pass that draws them
//   // in a pass on a 4-sample colour target with a Depth24PlusStencil8 depth attachment:
//   scene.draw_noodles(pass);
//   scene.draw_character(pass);
//
// 1,024 strands of 64 segments: 65,536 segment records, each drawn as a 16-sided ring strip of 34
// vertices. Nothing is carried from frame to frame; the strands are a function of the uniform record.
// GPU objects are made once and carry their labels; misuse is reported by the GPU's validation.
#pragma once

#include "intro/intro_frame.h"
#include "model/model_buffers.h"
#include "platform/gpu/handle.h"
#include "shaders/uniforms.h"

#include <cstdint>
#include <span>

namespace gf::intro {

inline constexpr std::uint64_t kIntroBoneBufferBytes = 1792;  // 112 bones, though the intro writes 7
inline constexpr std::uint64_t kNoodleInstanceBufferBytes = 8388608;
inline constexpr std::uint32_t kRingVertices = 34;
inline constexpr std::uint32_t kIntroSamples = 4;

// The ring of a strand segment: vertex i is (cos k·2π/16, sin k·2π/16, i mod 2) with k = i / 2.
std::array<std::array<float, 3>, kRingVertices> noodle_ring();

struct IntroPipeline {
    model::ModelBuffers character_model;  // "Intro"
    gpu::Buffer uniform_buffer;           // "Scene Uniform Buffer"
    gpu::Buffer bone_buffer;              // "Intro Bone Buffer"
    gpu::Buffer noodle_vertex_buffer;     // "Noodle vertex buffer"
    gpu::Buffer noodle_uniform_buffer;    // "Noodle uniform buffer"
    gpu::Buffer noodle_instance_buffer;   // "Noodle instance buffer"
    gpu::ShaderModule character_vertex_shader;
    gpu::ShaderModule character_fragment_shader;
    gpu::ShaderModule tubes_shader;               // "Intro Tubes Vertex and Fragment Shader"
    gpu::ShaderModule tubes_compute_shader;       // "Noodle instance compute shader"
    gpu::BindGroupLayout bind_group_layout;       // "Intro Bind Group Layout"
    gpu::BindGroup bind_group;                    // "Intro Bind Group"
    gpu::PipelineLayout pipeline_layout;          // "Intro Pipeline Layout"
    gpu::RenderPipeline character_pipeline;       // "Intro Character Render Pipeline"
    gpu::ComputePipeline tubes_compute_pipeline;  // "Intro Tubes Instance Compute Pipeline"
    gpu::RenderPipeline tubes_pipeline;           // "Intro Tubes Render Pipeline"
    gpu::BindGroup tubes_compute_bind_group;      // "Intro Tubes Compute Bind Group"
    gpu::BindGroup tubes_render_bind_group;       // "Intro Tubes Render Bind Group"

    // IntroPipeline::new, for colour targets of `format`.
    static IntroPipeline create(const gpu::Device& device, WGPUTextureFormat format);

    // The character's record (104 bytes) and its bones (16 bytes each, at most the buffer's 112).
    void write_uniforms(const gpu::Queue& queue, const shaders::ActiveLevelUniforms& uniforms,
                        std::span<const shaders::Bone> bones) const;
    // The strands' record, all 144 bytes.
    void write_tube_uniforms(const gpu::Queue& queue, const TubeUniforms& uniforms) const;

    // One compute pass, "Compute Pass": 2 × 2 workgroups of 16 × 16 strands.
    void dispatch_noodles(WGPUCommandEncoder encoder) const;
    // 34 vertices × 65,536 instances.
    void draw_noodles(WGPURenderPassEncoder pass) const;
    void draw_character(WGPURenderPassEncoder pass) const;
};

}  // namespace gf::intro
