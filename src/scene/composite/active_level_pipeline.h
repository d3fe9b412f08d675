// ActiveLevelPipeline: the level screen's GPU objects, made once on the first frame that shows a level
// and reused for every level: the offscreen surfaces, the scene's pipelines, the node editor's
// pipelines, the uniform and literal buffers they all share, and the dialogue boxes' stage.
//
//   auto set = ActiveLevelPipeline::create(device, queue, format);
//   set.fit(device, primitive, widget_bounds, scale_factor);   // surfaces, scene viewport, player layer
//   set.prepare(queue, primitive);                              // buffers
//   set.update_shaders(device, primitive);                      // preview and player pipelines
//   set.render(frame_view, encoder, clip);                      // the passes of composite_plan.h
//
// The buffers hold 512 literal values and 256 dialogue boxes: longer lists keep the first 512 values
// (the editor refuses an edit that would go beyond them) and the newest 256 boxes. A node-editor list
// longer than its buffer makes `prepare` fail; the editor refuses the edits that would get there.
#pragma once

#include "base/result.h"
#include "model/model_buffers.h"
#include "nodes/pipeline/nodes_pipeline.h"
#include "platform/gpu/handle.h"
#include "platform/gpu/render_pass.h"
#include "scene/composite/active_level_primitive.h"
#include "scene/composite/composite_plan.h"
#include "scene/scene_pipeline.h"
#include "surfaces/surfaces.h"

#include <cstdint>
#include <optional>

namespace gf::scene {

inline constexpr std::uint64_t kMaxMessageBoxes = 256;
inline constexpr std::size_t kMaxLiterals = 512;
inline constexpr std::uint32_t kCharacterLayerSide = 896;

// `viewport` limited to a `width` by `height` attachment (WebGPU refuses a viewport outside it).
gpu::PassViewport clamp_viewport(gpu::PassViewport viewport, std::uint32_t width, std::uint32_t height);

struct ActiveLevelPipeline {
    gpu::ShaderModule quad_module;  // "Quad Vertex Shader"
    surfaces::Surfaces surfaces;
    gpu::Buffer uniform_buffer;                  // "Node & Link Node Uniform buffer"
    gpu::Buffer literals_buffer;                 // "Node Editor Literals Buffer"
    gpu::BindGroupLayout uniform_layout;         // "Uniform Bind Group Layout"
    gpu::BindGroup uniform_bind_group;           // "Uniform Bind Group"
    gpu::PipelineLayout render_pipeline_layout;  // "Render Pipeline Layout"
    gpu::PipelineLayout transparent_layout;      // "Node Transparent Render Pipeline Layout"
    nodes::NodesPipeline nodes_pipeline;
    ScenePipeline scene_pipeline;
    model::InstanceBuffer<game::MessageBoxInstance> message_box_buffer;
    model::ModelBuffers message_box_model;     // "Game Message Box Buffers"
    gpu::ShaderModule message_box_shader;      // "Scene Message Box Shader"
    gpu::RenderPipeline message_box_pipeline;  // "Level select level render pipeline"
    // The scene square in physical pixels; empty until the first fit.
    std::optional<gpu::PassViewport> scene_viewport;
    // How often the player's layer was replaced for a new scene resolution.
    std::uint32_t player_layer_rebuilds = 0;

    static ActiveLevelPipeline create(const gpu::Device& device, const gpu::Queue& queue,
                                      WGPUTextureFormat format);

    // The surfaces sized to the widget in physical pixels, the scene viewport, and the player's layer
    // replaced when the scene resolution changed.
    void fit(const gpu::Device& device, const ActiveLevelPrimitive& primitive, const Rect& bounds,
             float scale);
    // The uniform record, literals and every instance list.
    Result<Ok, model::TooManyInstancesError> prepare(const gpu::Queue& queue,
                                                     const ActiveLevelPrimitive& primitive);
    // The editor's preview pipeline and the player's pipeline, each rebuilt only for a new version.
    void update_shaders(const gpu::Device& device, const ActiveLevelPrimitive& primitive);

    // `clip` is the widget's area of the frame in physical pixels.
    void render(WGPUTextureView target, WGPUCommandEncoder encoder, const gpu::PassViewport& clip) const;

    // What `render` records now.
    CompositeFrameState frame_state() const;

  private:
    WGPUTextureFormat format_ = WGPUTextureFormat_Undefined;
};

}  // namespace gf::scene
