// NodesPipeline: the node editor's GPU side, made once by the level screen's renderer and kept for the
// program's life: the shader modules, the eight render pipelines, the body, tray and sixteen symbol
// models and the fixed-capacity instance buffers that every frame's `GraphPrimitive` is written into.
//
//   auto nodes = NodesPipeline::create(device, {layout, translucent_layout, quad_module, format});
//   if (!nodes.write_instances(queue, primitive)) ...       // a list longer than its buffer
//   nodes.set_preview_shader(device, *primitive.preview_shader);
//   nodes.draw_symbols(first_pass, uniform_group);         // background, symbols, links
//   nodes.draw_nodes(second_pass, uniform_group, blurred_group);  // outlines, glass, trays, previews,
//   sockets
//
// Every pipeline renders into a 4-sample target of the frame's format with a Depth24PlusStencil8 buffer
// (cleared to 0, nearer is greater). The background writes 1 into the stencil wherever it draws; all
// other pipelines draw only there, so the scene square and the editor buttons stay free.
//
// Failures: a list longer than its buffer makes `write_instances` fail (the buffers written before it
// keep their new contents). A preview module that does not build leaves the last preview pipeline in use.
// A broken embedded model stops the program while the pipeline is made, never during a frame.
#pragma once

#include "base/result.h"
#include "model/model_buffers.h"
#include "nodes/editor/editor_graph.h"
#include "nodes/pipeline/instances.h"
#include "platform/gpu/handle.h"

#include <array>
#include <optional>

namespace gf::nodes {

struct NodesPipelineOptions {
    // Group 0: the uniform record (binding 0) and the literals (binding 1).
    gpu::PipelineLayout layout;
    // Group 0 as above, group 1 the blurred first pass (texture at binding 0).
    gpu::PipelineLayout translucent_layout;
    // The full-widget quad: `vs_main` emits the corners (0, 0), (1, 0), (0, 1), (1, 1) as `xy`
    // (perspective, per sample) at clip position 2 xy - 1.
    gpu::ShaderModule quad_module;
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
};

inline constexpr std::uint32_t kNodesSampleCount = 4;

class NodesPipeline {
  public:
    // The version the preview pipeline was last built from; none while the placeholder is in use.
    std::optional<ShaderVersion> preview_version;
    gpu::RenderPipeline preview_pipeline;
    gpu::RenderPipeline body_pipeline;
    gpu::RenderPipeline symbol_pipeline;
    gpu::RenderPipeline outline_pipeline;
    gpu::RenderPipeline tray_pipeline;
    gpu::RenderPipeline link_pipeline;
    gpu::RenderPipeline background_pipeline;
    gpu::RenderPipeline socket_pipeline;
    std::array<model::DrawBuffers<SymbolInstance>, kShaderFunctionCount> symbol_buffers;
    model::InstanceBuffer<NodeInstance> node_buffer;
    model::ModelBuffers body_model;
    model::ModelBuffers tray_model;
    model::InstanceBuffer<LinkInstance> link_buffer;
    model::InstanceBuffer<SocketInstance> socket_buffer;
    gpu::ShaderModule preview_vertex_module;
    model::InstanceBuffer<PreviewInstance> preview_buffer;

    static NodesPipeline create(const gpu::Device& device, const NodesPipelineOptions& options);

    // The sixteen symbol lists, then links, sockets, previews and nodes, each at offset 0.
    Result<Ok, model::TooManyInstancesError> write_instances(const gpu::Queue& queue,
                                                             const GraphPrimitive& primitive);

    // Rebuilds the preview pipeline from the editor's preview module when its version is new. A shader
    // without a module, or one that fails to build, keeps the pipeline in use.
    void set_preview_shader(const gpu::Device& device, const PreviewShader& shader);

    // The first pass: the background (which marks the stencil), the symbols and the links.
    void draw_symbols(WGPURenderPassEncoder pass, WGPUBindGroup uniforms) const;
    // The second pass, over the blurred first: outlines, glass bodies, trays, previews and sockets.
    void draw_nodes(WGPURenderPassEncoder pass, WGPUBindGroup uniforms, WGPUBindGroup blurred) const;

    // The same draws one at a time, for a renderer that walks its own list of them: `bind` once in each
    // pass before the first (with the blurred surfaces in the second pass), then the draws in the order
    // above. A list without instances records nothing.
    void bind(WGPURenderPassEncoder pass, WGPUBindGroup uniforms, WGPUBindGroup blurred = nullptr) const;
    void draw_background(WGPURenderPassEncoder pass) const;
    void draw_symbol_list(WGPURenderPassEncoder pass, std::size_t kind) const;
    void draw_links(WGPURenderPassEncoder pass) const;
    void draw_outlines(WGPURenderPassEncoder pass) const;
    void draw_bodies(WGPURenderPassEncoder pass) const;
    void draw_trays(WGPURenderPassEncoder pass) const;
    void draw_previews(WGPURenderPassEncoder pass) const;
    void draw_sockets(WGPURenderPassEncoder pass) const;

  private:
    // Kept for rebuilding the preview pipeline.
    gpu::PipelineLayout layout_;
    WGPUTextureFormat format_ = WGPUTextureFormat_Undefined;
};

}  // namespace gf::nodes
