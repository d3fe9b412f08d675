/*
 * Builds and drives the GPU half of the intro scene. `create` makes every buffer, shader, layout
 * and pipeline once, in dependency order. Each frame then runs `write_tube_uniforms` and
 * `write_uniforms`, then `dispatch_noodles` fills the instance storage buffer from the strand
 * record, and `draw_noodles` and `draw_character` draw from it inside a caller's pass. Commands
 * are recorded on the caller's encoder, so the compute pass must be recorded before the render
 * pass that reads its output. The only state carried between calls is the GPU objects themselves.
 */
#include "intro/intro_pipeline.h"

#include "character/skinning.h"
#include "intro/intro_shaders.h"
#include "platform/gpu/bind_group.h"
#include "platform/gpu/buffer.h"
#include "platform/gpu/implied_layout.h"
#include "platform/gpu/pipeline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gf::intro {

namespace {

// The attributes array is static because the returned layout keeps a pointer to it, which must
// outlive this call; its one float32x3 sits at offset 0, shader location 0, stepped per vertex
// with a 12-byte stride.
WGPUVertexBufferLayout ring_layout() {
    static constexpr WGPUVertexAttribute attributes[] = {{nullptr, WGPUVertexFormat_Float32x3, 0, 0}};
    WGPUVertexBufferLayout layout = WGPU_VERTEX_BUFFER_LAYOUT_INIT;
    layout.stepMode = WGPUVertexStepMode_Vertex;
    layout.arrayStride = 12;
    layout.attributeCount = std::size(attributes);
    layout.attributes = attributes;
    return layout;
}

}  // namespace

std::array<std::array<float, 3>, kRingVertices> noodle_ring() {
    std::array<std::array<float, 3>, kRingVertices> ring{};
    for (std::uint32_t i = 0; i < kRingVertices; ++i) {
        // Integer `i / 2` makes each consecutive pair of vertices share one angle, and `i % 2`
        // puts one at z 0 and one at z 1, the segment's two ends, as a triangle strip needs. For
        // example, i = 5 gives k = 2, an angle of π/4 and z = 1. The last pair, k = 16, lands on
        // 2π and closes the tube.
        const float angle = static_cast<float>(i / 2) * (2.0f * std::numbers::pi_v<float> / 16.0f);
        ring[i] = {std::cos(angle), std::sin(angle), static_cast<float>(i % 2)};
    }
    return ring;
}

IntroPipeline IntroPipeline::create(const gpu::Device& device, WGPUTextureFormat format) {
    IntroPipeline p;
    // Buffers come first: the bind groups made below refer to them.
    p.character_model = character::upload_character_model(device, "Intro");
    p.uniform_buffer =
        gpu::create_buffer(device, {.label = "Scene Uniform Buffer",
                                    .size = shaders::kActiveLevelUniformBufferSize,
                                    .usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst});
    // 1,792 bytes hold 112 bones of 16 bytes each.
    p.bone_buffer = gpu::create_buffer(device, {.label = "Intro Bone Buffer",
                                                .size = kIntroBoneBufferBytes,
                                                .usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst});
    const auto ring = noodle_ring();
    // 34 vertices × 12 bytes = 408 bytes, uploaded once and never rewritten.
    p.noodle_vertex_buffer = gpu::create_buffer_with_data(
        device, "Noodle vertex buffer", WGPUBufferUsage_Vertex, std::as_bytes(std::span(ring)));
    p.noodle_uniform_buffer =
        gpu::create_buffer(device, {.label = "Noodle uniform buffer",
                                    .size = kTubeUniformsBytes,
                                    .usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst});
    // CopySrc lets the strands be read back and checked; the game itself never reads them.
    p.noodle_instance_buffer =
        gpu::create_buffer(device, {.label = "Noodle instance buffer",
                                    .size = kNoodleInstanceBufferBytes,
                                    .usage = WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc});

    auto character = character::create_character_modules(device, "Intro Character Vertex Shader",
                                                         "Intro Character Fragment Shader");
    p.character_vertex_shader = std::move(character.vertex);
    p.character_fragment_shader = std::move(character.fragment);
    p.tubes_shader =
        gpu::create_shader_module(device, "Intro Tubes Vertex and Fragment Shader", strand_render_wgsl());
    p.tubes_compute_shader =
        gpu::create_shader_module(device, "Noodle instance compute shader", strand_compute_wgsl());

    // Bones are visible to the vertex stage only; the character's record is visible to both
    // stages.
    p.bind_group_layout = gpu::create_bind_group_layout(
        device, "Intro Bind Group Layout",
        {gpu::layout::uniform_buffer(character::kUniformsBinding,
                                     WGPUShaderStage_Vertex | WGPUShaderStage_Fragment),
         gpu::layout::uniform_buffer(character::kBonesBinding, WGPUShaderStage_Vertex)});
    p.bind_group = gpu::create_bind_group(device, "Intro Bind Group", p.bind_group_layout,
                                          {gpu::bind::buffer(character::kUniformsBinding, p.uniform_buffer),
                                           gpu::bind::buffer(character::kBonesBinding, p.bone_buffer)});
    // The character uses this explicit layout, while the strand pipelines use implied ones
    // (`layout = nullptr`).
    p.pipeline_layout =
        gpu::create_pipeline_layout(device, "Intro Pipeline Layout", {p.bind_group_layout.get()});

    const WGPUVertexBufferLayout character_layout = character::character_vertex_layout();
    // The character stands in front of the strands in 2-D: tested against their depth, never writing it.
    p.character_pipeline =
        gpu::create_render_pipeline(device, {.label = "Intro Character Render Pipeline",
                                             .layout = p.pipeline_layout.get(),
                                             .vertex = {p.character_vertex_shader.get()},
                                             .vertex_buffers = {&character_layout, 1},
                                             .fragment = {p.character_fragment_shader.get()},
                                             .target = {.format = format, .blend = gpu::Blend::Replace},
                                             .topology = WGPUPrimitiveTopology_TriangleList,
                                             .samples = kIntroSamples,
                                             .depth_stencil = gpu::DepthStencil{.depth_write = false}});

    // "create_instances" is the entry point the compute shader module must export.
    p.tubes_compute_pipeline = gpu::create_compute_pipeline(device, "Intro Tubes Instance Compute Pipeline",
                                                            p.tubes_compute_shader, "create_instances");
    const WGPUVertexBufferLayout tube_layout = ring_layout();
    // With no explicit layout, group 0's layout is derived from the shader. The strand bind groups
    // below are therefore built from the pipelines and can only be made after them.
    p.tubes_pipeline =
        gpu::create_render_pipeline(device, {.label = "Intro Tubes Render Pipeline",
                                             .layout = nullptr,
                                             .vertex = {p.tubes_shader.get()},
                                             .vertex_buffers = {&tube_layout, 1},
                                             .fragment = {p.tubes_shader.get()},
                                             .target = {.format = format, .blend = gpu::Blend::Replace},
                                             .topology = WGPUPrimitiveTopology_TriangleStrip,
                                             .samples = kIntroSamples,
                                             .depth_stencil = gpu::DepthStencil{.depth_write = true}});

    // Both passes see the strands' record and the segments through their own implied layouts.
    p.tubes_compute_bind_group = gpu::create_bind_group(
        device, "Intro Tubes Compute Bind Group", p.tubes_compute_pipeline, 0,
        {gpu::bind::buffer(0, p.noodle_uniform_buffer), gpu::bind::buffer(1, p.noodle_instance_buffer)});
    // A separate bind group is needed even though the buffers are the same, because an implied
    // layout belongs to one pipeline.
    p.tubes_render_bind_group = gpu::create_bind_group(
        device, "Intro Tubes Render Bind Group", p.tubes_pipeline, 0,
        {gpu::bind::buffer(0, p.noodle_uniform_buffer), gpu::bind::buffer(1, p.noodle_instance_buffer)});
    return p;
}

void IntroPipeline::write_uniforms(const gpu::Queue& queue, const shaders::ActiveLevelUniforms& uniforms,
                                   std::span<const shaders::Bone> bones) const {
    gpu::write_record(queue, uniform_buffer, uniforms);
    // With 16-byte bones, room = 1,792 / 16 = 112. Any bones past that are dropped, and the
    // intro's 7 bones write 112 bytes.
    const auto room = static_cast<std::size_t>(kIntroBoneBufferBytes / sizeof(shaders::Bone));
    gpu::write_buffer(queue, bone_buffer, std::as_bytes(bones.first(std::min(bones.size(), room))));
}

void IntroPipeline::write_tube_uniforms(const gpu::Queue& queue, const TubeUniforms& uniforms) const {
    gpu::write_record(queue, noodle_uniform_buffer, uniforms);
}

// Must be recorded on the encoder before the pass that calls `draw_noodles`; otherwise the rings
// read segment records the compute pass has not yet written for this frame.
void IntroPipeline::dispatch_noodles(WGPUCommandEncoder encoder) const {
    WGPUComputePassDescriptor descriptor = WGPU_COMPUTE_PASS_DESCRIPTOR_INIT;
    descriptor.label = gpu::string_view("Compute Pass");
    auto pass = gpu::ComputePassEncoder::acquire(wgpuCommandEncoderBeginComputePass(encoder, &descriptor));
    wgpuComputePassEncoderSetPipeline(pass.get(), tubes_compute_pipeline.get());
    wgpuComputePassEncoderSetBindGroup(pass.get(), 0, tubes_compute_bind_group.get(), 0, nullptr);
    // Integer division: the dispatch covers only whole workgroups of strands along each side.
    constexpr std::uint32_t groups = kStrandsPerSide / kStrandWorkgroupSide;
    wgpuComputePassEncoderDispatchWorkgroups(pass.get(), groups, groups, 1);
    wgpuComputePassEncoderEnd(pass.get());
}

void IntroPipeline::draw_noodles(WGPURenderPassEncoder pass) const {
    wgpuRenderPassEncoderSetPipeline(pass, tubes_pipeline.get());
    wgpuRenderPassEncoderSetBindGroup(pass, 0, tubes_render_bind_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, noodle_vertex_buffer.get(), 0, WGPU_WHOLE_SIZE);
    // The ring comes from the vertex buffer per vertex, and each instance picks its segment record
    // from the storage buffer bound at group 0.
    wgpuRenderPassEncoderDraw(pass, kRingVertices, kStrandInstances, 0, 0);
}

void IntroPipeline::draw_character(WGPURenderPassEncoder pass) const {
    // Group 0 carries the character's record and bones. One instance of the uploaded model is
    // drawn with the depth-tested, non-writing pipeline.
    wgpuRenderPassEncoderSetBindGroup(pass, 0, bind_group.get(), 0, nullptr);
    character::draw_characters(pass, character_pipeline.get(), character_model, 1);
}

}  // namespace gf::intro
