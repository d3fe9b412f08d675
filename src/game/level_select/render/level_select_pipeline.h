// The level select on the GPU: the level machines, their previews, the connection tubes, the begin
// marker, the background strands and the character, and, during a flight into a level, the start
// machine with its ribbon cable, all drawn through the offscreen surfaces and blitted onto the frame.
//
//   auto set = gf::game::LevelSelectPipeline::create(device, queue, frame_format);
//   set.update_previews(device, scene.creation_time, scene.preview_shaders);   // rebuilt per state only
//   if (!set.prepare(queue, frame.uniforms, ...)) stop("Too many levels!");
//   set.render(frame_view, encoder, clip, machine_shown);
//
// The frame: strands' compute, the ribbon's compute (machine shown), a first pass with the strands,
// begin marker, machines, tubes, previews, start machine and character; the blur of that layer; a second
// pass with the glass shells and dialogue boxes over the blurred layer; the blit. Every GPU object is
// made once and labelled; per-frame data goes into fixed buffers. Misuse shows as validation errors.
#pragma once

#include "game/dialogue/message_boxes.h"
#include "game/level_select/connection_curves.h"
#include "game/level_select/render/level_select_frame.h"
#include "intro/intro_pipeline.h"
#include "model/model_buffers.h"
#include "nodes/editor/geometry.h"
#include "platform/gpu/handle.h"
#include "platform/gpu/render_pass.h"
#include "platform/gpu/wgsl.h"
#include "surfaces/surfaces.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gf::game {

inline constexpr std::uint32_t kMaxLevelSelectInstances = 256;
inline constexpr std::uint32_t kMaxLevelPreviews = 256;
inline constexpr std::uint64_t kLevelSelectUniformBufferBytes = 64;

// More previews than the preview position buffer holds.
struct TooManyPreviewsError {
    std::size_t count = 0;
};
std::string describe(const TooManyPreviewsError& error);

// One level's preview on the GPU: its own pipeline, drawn as instance `slot` of the position buffer.
struct LevelPreviewPipeline {
    gpu::RenderPipeline pipeline;
    std::uint32_t slot = 0;
};

// The map's machine models, in the order they are loaded.
struct LevelSelectModels {
    model::ModelBuffers shell;          // "Level Select Outer Shell"
    model::ModelBuffers inner_bitz;     // "Level Select Inner Bitz"
    model::ModelBuffers small_wires;    // "Level Select Small Wires"
    model::ModelBuffers small_lights;   // "Level Select Small Lights"
    model::ModelBuffers screen;         // "Level Select Screen"
    model::ModelBuffers begin;          // "Level Select Begin"
    model::ModelBuffers scene_display;  // "Level Select Scene Display"
    model::ModelBuffers start_button;   // "Level Select Start Button"
    model::ModelBuffers stop_button;    // "Level Select Start Button"
    model::ModelBuffers reset_button;   // "Level Select Reset Button"
    model::ModelBuffers tape;           // "Level Select Tape"
    model::ModelBuffers tape_start;     // "Level Select Tape Start"
    model::ModelBuffers tape_stop;      // "Level Select Tape Stop"
    model::ModelBuffers message_box;    // "Level Select Message Box"
};

struct LevelSelectPipeline {
    surfaces::Surfaces surfaces;
    std::optional<Instant> preview_set_id;
    std::optional<std::vector<LevelPreviewPipeline>> preview_pipelines;
    intro::IntroPipeline intro_pipeline;
    gpu::RenderPipeline inner_bitz_pipeline;
    gpu::RenderPipeline shell_pipeline;
    gpu::RenderPipeline lights_pipeline;
    gpu::RenderPipeline wires_pipeline;
    gpu::RenderPipeline screen_pipeline;
    gpu::RenderPipeline begin_pipeline;
    gpu::RenderPipeline display_pipeline;
    gpu::RenderPipeline tape_pipeline;
    gpu::RenderPipeline buttons_pipeline;
    gpu::RenderPipeline noise_pipeline;
    gpu::RenderPipeline link_pipeline;
    gpu::RenderPipeline message_box_pipeline;
    LevelSelectModels models;
    model::InstanceBuffer<LevelInstance> level_buffer;       // "Level Select Level Instance Buffer"
    model::InstanceBuffer<nodes::LinkInstance> link_buffer;  // "Level Select Link Instance Buffer"
    model::InstanceBuffer<MessageBoxInstance>
        message_box_buffer;                        // "Level Select Message Box Instance Buffer"
    gpu::Buffer uniform_buffer;                    // "Level Select Uniform Buffer"
    gpu::ShaderModule quad_shader;                 // "Quad Vertex Shader"
    gpu::BindGroupLayout level_bind_group_layout;  // "Level select level bind group layout"
    gpu::BindGroup level_bind_group;               // "Level select level bind group"
    gpu::Texture tape_texture;                     // "Level Select tape texture"
    gpu::TextureView tape_view;
    gpu::Sampler tape_sampler;
    gpu::BindGroup texture_bind_group;             // "Level select texture bind group"
    gpu::PipelineLayout layout_without_blur;       // "Level select pipeline layout without blur"
    gpu::PipelineLayout layout_with_blur;          // "Level select pipeline layout with blur"
    gpu::ShaderModule preview_vertex_shader;       // "Level select preview vertex shader"
    gpu::Buffer preview_position_buffer;           // "Level select preview position buffer"
    gpu::ComputePipeline ribbon_compute_pipeline;  // "Level Select ribbon cable compute shader"
    gpu::Buffer ribbon_instance_buffer;            // "Level Select ribbon cable instance buffer"
    gpu::RenderPipeline ribbon_render_pipeline;
    gpu::BindGroup ribbon_compute_bind_group;  // "Level Select Ribbon Compute Bind Group"
    gpu::BindGroup ribbon_render_bind_group;   // "Level Select Ribbon Render Bind Group"
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    bool running = false;

    // LevelSelectPipeline::new. A model or the tape label that does not load stops the game.
    static LevelSelectPipeline create(const gpu::Device& device, const gpu::Queue& queue,
                                      WGPUTextureFormat format);

    // Rebuilds the preview pipelines when `identity` (the level-select state's creation instant) differs
    // from the last set's; more previews than the position buffer holds are refused and nothing changes.
    // With a validator, a preview text the compiler refuses is left out (its level shows no picture)
    // instead of making an invalid pipeline.
    Result<Ok, TooManyPreviewsError> update_previews(const gpu::Device& device, const gpu::Queue& queue,
                                                     Instant identity,
                                                     std::span<const PreviewShaderInstance> previews,
                                                     gpu::WgslValidator* validator = nullptr);

    // The frame's records; a list longer than its buffer fails and leaves the buffers as they were.
    Result<Ok, model::TooManyInstancesError> prepare(
        const gpu::Queue& queue, const LevelSelectUniforms& uniforms, std::span<const LevelInstance> levels,
        std::span<const nodes::LinkInstance> links, std::span<const MessageBoxInstance> messages,
        const shaders::ActiveLevelUniforms& character, std::span<const shaders::Bone> bones,
        const intro::TubeUniforms& tubes, bool running);

    // `clip` in the frame's physical pixels; the start machine and its ribbon only when `machine_shown`.
    void render(WGPUTextureView target, WGPUCommandEncoder encoder, const gpu::PassViewport& clip,
                bool machine_shown) const;
};

// The pipeline of one level's preview: its WGSL as the fragment stage over the preview quad.
gpu::RenderPipeline build_level_preview_pipeline(const gpu::Device& device, WGPUTextureFormat format,
                                                 const gpu::PipelineLayout& layout,
                                                 const gpu::ShaderModule& vertex_shader,
                                                 const PreviewShaderInstance& preview);

}  // namespace gf::game
