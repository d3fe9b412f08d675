/*
 * Creates and drives the GPU side of the node editor. create compiles the shader modules and
 * builds one render pipeline per layer from PipelineRecipe values through build. It also loads the
 * embedded meshes and allocates a fixed-capacity instance buffer for each record list. Each frame
 * the caller passes a GraphPrimitive to write_instances, then records draw_symbols in a first pass
 * and draw_nodes in a later pass that can read the blurred first pass through bind group 1. The
 * background pipeline marks the stencil where it draws. Every other pipeline draws only where that
 * mark is set, against the reference 0 that bind sets. set_preview_shader can rebuild the preview
 * pipeline between frames.
 */
#include "nodes/pipeline/nodes_pipeline.h"

#include "model/embedded_models.h"
#include "nodes/pipeline/node_shaders.h"
#include "platform/gpu/pipeline.h"

#include <span>
#include <string>
#include <vector>

namespace gf::nodes {
namespace {

using gpu::create_shader_module;

// The per-instance buffer layout of one record; its attributes stay alive with the caller's array.
template <typename T, std::size_t N>
WGPUVertexBufferLayout instance_layout(const std::array<WGPUVertexAttribute, N>& attributes) {
    // The stride is the whole record, for example 44 bytes for NodeInstance, so every attribute
    // offset plus its format size must fit inside the record.
    WGPUVertexBufferLayout layout = WGPU_VERTEX_BUFFER_LAYOUT_INIT;
    layout.stepMode = WGPUVertexStepMode_Instance;
    layout.arrayStride = sizeof(T);
    layout.attributeCount = N;
    layout.attributes = attributes.data();
    return layout;
}

// Aggregate order is nextInChain, format, offset, shaderLocation, following the webgpu.h struct.
constexpr WGPUVertexAttribute attribute(WGPUVertexFormat format, std::uint64_t offset,
                                        std::uint32_t location) {
    return WGPUVertexAttribute{nullptr, format, offset, location};
}

// Shader locations as the editor's WGSL declares them.
const std::array<WGPUVertexAttribute, 6> kNodeAttributes{
    attribute(WGPUVertexFormat_Float32x2, 0, 5),  attribute(WGPUVertexFormat_Float32, 8, 6),
    attribute(WGPUVertexFormat_Float32, 12, 7),   attribute(WGPUVertexFormat_Float32, 16, 8),
    attribute(WGPUVertexFormat_Float32x3, 20, 9), attribute(WGPUVertexFormat_Float32x3, 32, 10),
};
// SymbolInstance's fields map to shader locations as follows: position at offset 0 to location 3,
// selected at 8 to location 4, menu at 12 to location 5, as kSymbolVertex declares.
const std::array<WGPUVertexAttribute, 3> kSymbolAttributes{
    attribute(WGPUVertexFormat_Float32x2, 0, 3),
    attribute(WGPUVertexFormat_Float32, 8, 4),
    attribute(WGPUVertexFormat_Float32, 12, 5),
};
// The locations run against the record's field order, matching SocketInstanceInput, so locked at
// offset 20 feeds location 0.
const std::array<WGPUVertexAttribute, 5> kSocketAttributes{
    attribute(WGPUVertexFormat_Float32x2, 0, 3), attribute(WGPUVertexFormat_Float32, 8, 4),
    attribute(WGPUVertexFormat_Float32, 12, 2),  attribute(WGPUVertexFormat_Float32, 16, 1),
    attribute(WGPUVertexFormat_Float32, 20, 0),
};
// The node number is declared Uint32 to match the shader's u32 input, because WebGPU rejects a
// float format feeding an integer input.
const std::array<WGPUVertexAttribute, 3> kPreviewAttributes{
    attribute(WGPUVertexFormat_Float32x2, 0, 2),
    attribute(WGPUVertexFormat_Uint32, 8, 3),
    attribute(WGPUVertexFormat_Float32, 12, 4),
};
// Offsets follow the LinkInstance asserts in instances.h: colour takes three floats at 0, four
// two-float vectors follow, and radius sits at 44. Locations 2 to 7 must match the link shader's
// LinkInstanceInput.
const std::array<WGPUVertexAttribute, 6> kLinkAttributes{
    attribute(WGPUVertexFormat_Float32x3, 0, 2),  attribute(WGPUVertexFormat_Float32x2, 12, 3),
    attribute(WGPUVertexFormat_Float32x2, 20, 4), attribute(WGPUVertexFormat_Float32x2, 28, 5),
    attribute(WGPUVertexFormat_Float32x2, 36, 6), attribute(WGPUVertexFormat_Float32, 44, 7),
};

enum class Blending { Replace, Alpha };
// Only the background pipeline uses MarkBackground; every other recipe keeps the OverBackground
// default.
enum class Stencil { MarkBackground, OverBackground };

// The defaults describe an opaque triangle list that writes depth and passes where its depth is
// greater than or equal to the stored value. Each recipe names only the fields that differ.
struct PipelineRecipe {
    std::string_view label;
    WGPUPipelineLayout layout = nullptr;
    WGPUShaderModule vertex = nullptr;
    std::vector<WGPUVertexBufferLayout> buffers;
    WGPUShaderModule fragment = nullptr;
    WGPUPrimitiveTopology topology = WGPUPrimitiveTopology_TriangleList;
    Blending blending = Blending::Replace;
    bool depth_write = true;
    WGPUCompareFunction depth_compare = WGPUCompareFunction_GreaterEqual;
    Stencil stencil = Stencil::OverBackground;
};

// Built here rather than through gpu::create_render_pipeline, which keeps the stencil untouched: the
// editor's pipelines test and mark the stencil on front faces.
gpu::RenderPipeline build(const gpu::Device& device, WGPUTextureFormat format, const PipelineRecipe& recipe) {
    // Replace writes One/Zero; alpha blends straight colour over the target and adds coverage to alpha.
    static const WGPUBlendState kAlpha{
        .color = {WGPUBlendOperation_Add, WGPUBlendFactor_SrcAlpha, WGPUBlendFactor_OneMinusSrcAlpha},
        .alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha},
    };
    static const WGPUBlendState kReplace{
        .color = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero},
        .alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero},
    };
    WGPUColorTargetState target = WGPU_COLOR_TARGET_STATE_INIT;
    target.format = format;
    target.blend = recipe.blending == Blending::Alpha ? &kAlpha : &kReplace;
    target.writeMask = WGPUColorWriteMask_All;

    WGPUFragmentState fragment = WGPU_FRAGMENT_STATE_INIT;
    fragment.module = recipe.fragment;
    fragment.entryPoint = gpu::string_view("fs_main");
    fragment.targetCount = 1;
    fragment.targets = &target;

    // The background marks where it drew; everything else draws only there. Turning models into the
    // editor plane mirrors them, so their outsides face away as often as towards the viewer: both faces
    // test, or the undersides of tubes and the flipped sockets would show over the scene square.
    const WGPUStencilFaceState keep{.compare = WGPUCompareFunction_Always,
                                    .failOp = WGPUStencilOperation_Keep,
                                    .depthFailOp = WGPUStencilOperation_Keep,
                                    .passOp = WGPUStencilOperation_Keep};
    WGPUStencilFaceState front = keep;
    WGPUStencilFaceState back = keep;
    // With MarkBackground both faces compare Always, and only front faces increment. The write
    // mask of 1 limits the write to the low bit, so a covered pixel that starts at 0 ends at 1.
    if (recipe.stencil == Stencil::MarkBackground) {
        front.passOp = WGPUStencilOperation_IncrementClamp;
    } else {
        // Less compares the reference with the stored value masked by the read mask of 1. With
        // reference 0, a fragment passes only where the background set the low bit.
        front.compare = WGPUCompareFunction_Less;  // reference 0 < stored value
        back.compare = WGPUCompareFunction_Less;
    }
    WGPUDepthStencilState depth = WGPU_DEPTH_STENCIL_STATE_INIT;
    // Must match the depth-stencil attachment of every pass these pipelines draw in.
    depth.format = WGPUTextureFormat_Depth24PlusStencil8;
    depth.depthWriteEnabled = recipe.depth_write ? WGPUOptionalBool_True : WGPUOptionalBool_False;
    depth.depthCompare = recipe.depth_compare;
    depth.stencilFront = front;
    depth.stencilBack = back;
    depth.stencilReadMask = 1;
    // A write mask of 0 keeps every pipeline except the background from changing the mark.
    depth.stencilWriteMask = recipe.stencil == Stencil::MarkBackground ? 1 : 0;

    WGPURenderPipelineDescriptor descriptor = WGPU_RENDER_PIPELINE_DESCRIPTOR_INIT;
    descriptor.label = gpu::string_view(recipe.label);
    descriptor.layout = recipe.layout;
    descriptor.vertex.module = recipe.vertex;
    descriptor.vertex.entryPoint = gpu::string_view("vs_main");
    descriptor.vertex.bufferCount = recipe.buffers.size();
    descriptor.vertex.buffers = recipe.buffers.data();
    descriptor.primitive.topology = recipe.topology;
    descriptor.primitive.frontFace = WGPUFrontFace_CCW;
    descriptor.primitive.cullMode = WGPUCullMode_None;
    descriptor.depthStencil = &depth;
    // kNodesSampleCount must equal the sample count of the pass's colour and depth attachments.
    descriptor.multisample.count = kNodesSampleCount;
    descriptor.multisample.mask = 0xFFFFFFFF;
    descriptor.multisample.alphaToCoverageEnabled = false;
    descriptor.fragment = &fragment;
    // acquire takes ownership of the newly created pipeline handle.
    return gpu::RenderPipeline::acquire(wgpuDeviceCreateRenderPipeline(device.get(), &descriptor));
}

// Both create and set_preview_shader use this recipe, so a rebuilt preview pipeline differs only
// in its fragment module. It draws a four-vertex strip with alpha blending and no depth writes,
// and passes only where its depth is strictly greater than the stored value.
PipelineRecipe preview_recipe(WGPUPipelineLayout layout, WGPUShaderModule vertex, WGPUShaderModule fragment) {
    return {.label = "Node Preview Render Pipeline",
            .layout = layout,
            .vertex = vertex,
            .buffers = {instance_layout<PreviewInstance>(kPreviewAttributes)},
            .fragment = fragment,
            .topology = WGPUPrimitiveTopology_TriangleStrip,
            .blending = Blending::Alpha,
            .depth_write = false,
            .depth_compare = WGPUCompareFunction_Greater};
}

// Wraps the vector as a span for InstanceBuffer::write and passes any TooManyInstancesError back
// to the caller.
template <typename T>
Result<Ok, model::TooManyInstancesError> write_list(const gpu::Queue& queue, model::InstanceBuffer<T>& buffer,
                                                    const std::vector<T>& records) {
    return buffer.write(queue, std::span<const T>(records));
}

}  // namespace

// Layout a serves the pipelines that do not read the blurred layer. Layout b, the translucent
// layout, serves the body and tray pipelines, whose glass fragment samples group 1.
NodesPipeline NodesPipeline::create(const gpu::Device& device, const NodesPipelineOptions& options) {
    NodesPipeline p;
    p.layout_ = options.layout;
    p.format_ = options.format;
    WGPUPipelineLayout a = options.layout.get();
    WGPUPipelineLayout b = options.translucent_layout.get();
    const WGPUTextureFormat f = options.format;

    // These modules are local and are released when create returns, after the pipelines that use
    // them are built.
    gpu::ShaderModule body_vertex = create_shader_module(device, "Node Shader", node_shaders::body_vertex());
    gpu::ShaderModule symbol_vertex =
        create_shader_module(device, "Symbol Shader", node_shaders::symbol_vertex());
    gpu::ShaderModule link_vertex = create_shader_module(device, "Link Shader", node_shaders::link_vertex());
    gpu::ShaderModule opaque =
        create_shader_module(device, "Node/Link Frag shader", node_shaders::opaque_fragment());
    gpu::ShaderModule glass =
        create_shader_module(device, "Node/Link Frag shader", node_shaders::glass_fragment());
    gpu::ShaderModule background =
        create_shader_module(device, "Node Background Shaders", node_shaders::background());
    gpu::ShaderModule sockets = create_shader_module(device, "Node Socket Shaders", node_shaders::sockets());
    gpu::ShaderModule outline = create_shader_module(device, "Node Outline Shaders", node_shaders::outline());
    gpu::ShaderModule tray =
        create_shader_module(device, "Node Preview Tray Shader", node_shaders::tray_vertex());
    // This module is kept in the pipeline object because set_preview_shader needs it again to
    // rebuild the preview pipeline.
    p.preview_vertex_module =
        create_shader_module(device, "Node Editor Preview Vertex Shader", node_shaders::preview_vertex());

    const WGPUVertexBufferLayout colour_vertex = model::vertex_buffer_layout<model::ColourVertex>();
    const WGPUVertexBufferLayout morph_vertex = model::vertex_buffer_layout<model::MorphVertex>();
    const WGPUVertexBufferLayout nodes = instance_layout<NodeInstance>(kNodeAttributes);

    // Has no vertex buffers; the caller's quad module draws a four-vertex full-screen strip. The
    // background writes depth under the default test and is the only pipeline that marks the
    // stencil.
    p.background_pipeline = build(device, f,
                                  {.label = "Node BG Render Pipeline",
                                   .layout = a,
                                   .vertex = options.quad_module.get(),
                                   .fragment = background.get(),
                                   .topology = WGPUPrimitiveTopology_TriangleStrip,
                                   .stencil = Stencil::MarkBackground});
    p.body_pipeline = build(device, f,
                            {.label = "Node Render Pipeline",
                             .layout = b,
                             .vertex = body_vertex.get(),
                             .buffers = {colour_vertex, nodes},
                             .fragment = glass.get()});
    p.symbol_pipeline = build(device, f,
                              {.label = "Symbol Render Pipeline",
                               .layout = a,
                               .vertex = symbol_vertex.get(),
                               .buffers = {colour_vertex, instance_layout<SymbolInstance>(kSymbolAttributes)},
                               .fragment = opaque.get()});
    // Shares the body mesh and node instances. Because it writes no depth, the body drawn after it
    // is depth-tested only against what was there before, so the body covers the shell everywhere
    // except the rim.
    p.outline_pipeline = build(device, f,
                               {.label = "Node Outline Render Pipeline",
                                .layout = a,
                                .vertex = outline.get(),
                                .buffers = {colour_vertex, nodes},
                                .fragment = outline.get(),
                                .depth_write = false,
                                .depth_compare = WGPUCompareFunction_Greater});
    p.tray_pipeline = build(device, f,
                            {.label = "Node Render Pipeline",
                             .layout = b,
                             .vertex = tray.get(),
                             .buffers = {morph_vertex, nodes},
                             .fragment = glass.get()});
    // Has no vertex buffer; the link shader builds each segment's tube from the vertex index and
    // the segment's instance record.
    p.link_pipeline = build(device, f,
                            {.label = "Link Render Pipeline",
                             .layout = a,
                             .vertex = link_vertex.get(),
                             .buffers = {instance_layout<LinkInstance>(kLinkAttributes)},
                             .fragment = opaque.get(),
                             .topology = WGPUPrimitiveTopology_TriangleStrip});
    p.socket_pipeline = build(device, f,
                              {.label = "Socket Render Pipeline",
                               .layout = a,
                               .vertex = sockets.get(),
                               .buffers = {instance_layout<SocketInstance>(kSocketAttributes)},
                               .fragment = sockets.get(),
                               .topology = WGPUPrimitiveTopology_TriangleStrip,
                               .blending = Blending::Alpha});
    // Starts with the preview vertex module also serving as the fragment module, using the dark
    // pane fragment compiled into that text.
    p.preview_pipeline =
        build(device, f, preview_recipe(a, p.preview_vertex_module.get(), p.preview_vertex_module.get()));

    // Each kind gets one model and one instance buffer at index i, so symbol_buffers[i] lines up
    // with kSymbols[i] and GraphPrimitive::symbol_variants[i]. Each buffer holds up to
    // kMaxSymbolsPerKind records.
    for (ShaderFunction kind : all_shader_functions()) {
        std::size_t i = static_cast<std::size_t>(kind);
        std::string label(function_name(kind));
        auto mesh = model::expect_mesh(model::load_mesh_colour(model::embedded_model(model::kSymbols[i])));
        p.symbol_buffers[i].model_buffers = model::ModelBuffers::create(device, label, mesh);
        p.symbol_buffers[i].instance_buffer = model::InstanceBuffer<SymbolInstance>::create(
            device, label + " Node Instance Buffer", kMaxSymbolsPerKind);
    }
    p.body_model = model::ModelBuffers::create(
        device, "Node Body",
        model::expect_mesh(model::load_mesh_colour(model::embedded_model(model::kNodeBase))));
    p.tray_model = model::ModelBuffers::create(
        device, "Node Preview Tray",
        model::expect_mesh(model::load_mesh_morph(model::embedded_model(model::kNodePreviewTray))));
    // Each capacity is the matching kMax limit from capacity.h, the same limit the editor uses
    // when it refuses edits.
    p.node_buffer =
        model::InstanceBuffer<NodeInstance>::create(device, "Node body instance buffer", kMaxNodeInstances);
    p.link_buffer =
        model::InstanceBuffer<LinkInstance>::create(device, "Link Instance Buffer", kMaxLinkInstances);
    p.socket_buffer =
        model::InstanceBuffer<SocketInstance>::create(device, "Socket Instance Buffer", kMaxSocketInstances);
    p.preview_buffer = model::InstanceBuffer<PreviewInstance>::create(device, "Node Preview Instance Buffer",
                                                                      kMaxPreviewInstances);
    return p;
}

Result<Ok, model::TooManyInstancesError> NodesPipeline::write_instances(const gpu::Queue& queue,
                                                                        const GraphPrimitive& primitive) {
    // Writes the symbol kinds first and the node list last, checking each write through GF_CHECK.
    // The buffer lengths set here decide how many instances each draw call issues, and the draw
    // methods skip kinds or lists of length 0.
    for (std::size_t i = 0; i < kShaderFunctionCount; ++i) {
        GF_CHECK(write_list(queue, symbol_buffers[i].instance_buffer, primitive.symbol_variants[i]));
    }
    GF_CHECK(write_list(queue, link_buffer, primitive.links));
    GF_CHECK(write_list(queue, socket_buffer, primitive.sockets));
    GF_CHECK(write_list(queue, preview_buffer, primitive.previews));
    GF_CHECK(write_list(queue, node_buffer, primitive.nodes));
    return Ok{};
}

void NodesPipeline::set_preview_shader(const gpu::Device& device, const PreviewShader& shader) {
    // preview_version records the version in use, so an unchanged shader costs nothing per frame.
    // It is updated only after a successful rebuild, so a failed rebuild is tried again on the
    // next call.
    if (preview_version == shader.version)
        return;
    // Without shader text, the current preview pipeline stays in use.
    if (!shader.shader)
        return;
    gpu::ShaderModule fragment =
        create_shader_module(device, "Node Hover Preview Fragment Shader", *shader.shader);
    // If the module cannot be created, the previous preview pipeline stays in use.
    if (!fragment)
        return;
    gpu::RenderPipeline rebuilt =
        build(device, format_, preview_recipe(layout_.get(), preview_vertex_module.get(), fragment.get()));
    if (!rebuilt)
        return;
    preview_pipeline = std::move(rebuilt);
    preview_version = shader.version;
}

// First-pass order: bind group 0 and the stencil reference, then the background, whose stencil
// mark everything after it tests. Next come every symbol kind in index order and then the links.
// No blurred group is bound in this pass.
void NodesPipeline::draw_symbols(WGPURenderPassEncoder pass, WGPUBindGroup uniforms) const {
    bind(pass, uniforms);
    draw_background(pass);
    for (std::size_t kind = 0; kind < symbol_buffers.size(); ++kind)
        draw_symbol_list(pass, kind);
    draw_links(pass);
}

// Second-pass order: outlines come before bodies so that only a selected node's rim survives.
// Trays and previews follow, and sockets come last so they blend over everything else.
void NodesPipeline::draw_nodes(WGPURenderPassEncoder pass, WGPUBindGroup uniforms,
                               WGPUBindGroup blurred) const {
    bind(pass, uniforms, blurred);
    draw_outlines(pass);
    draw_bodies(pass);
    draw_trays(pass);
    draw_previews(pass);
    draw_sockets(pass);
}

// Group 1 is set only when a blurred layer is given, for the glass pipelines on layout b.
// Reference 0 is the value the OverBackground stencil test compares against.
void NodesPipeline::bind(WGPURenderPassEncoder pass, WGPUBindGroup uniforms, WGPUBindGroup blurred) const {
    wgpuRenderPassEncoderSetBindGroup(pass, 0, uniforms, 0, nullptr);
    if (blurred != nullptr)
        wgpuRenderPassEncoderSetBindGroup(pass, 1, blurred, 0, nullptr);
    wgpuRenderPassEncoderSetStencilReference(pass, 0);
}

void NodesPipeline::draw_background(WGPURenderPassEncoder pass) const {
    // LinkInstance is named here only because a null buffer pointer gives the template no type to
    // deduce.
    model::draw_procedural_instances<LinkInstance>(pass, background_pipeline.get(), nullptr, 4);
}

void NodesPipeline::draw_symbol_list(WGPURenderPassEncoder pass, std::size_t kind) const {
    // at checks kind against the number of symbol kinds.
    const auto& symbols = symbol_buffers.at(kind);
    if (symbols.instance_buffer.length == 0)
        return;
    wgpuRenderPassEncoderSetPipeline(pass, symbol_pipeline.get());
    model::ModelBuffers::draw_instanced(pass, symbols.model_buffers, symbols.instance_buffer);
}

void NodesPipeline::draw_links(WGPURenderPassEncoder pass) const {
    // Issues 34 vertices per link, the strip that closes the link shader's 16-sided tube.
    model::draw_procedural_instances(pass, link_pipeline.get(), &link_buffer, 34);
}

void NodesPipeline::draw_outlines(WGPURenderPassEncoder pass) const {
    if (node_buffer.length == 0)
        return;
    wgpuRenderPassEncoderSetPipeline(pass, outline_pipeline.get());
    model::ModelBuffers::draw_instanced(pass, body_model, node_buffer);
}

void NodesPipeline::draw_bodies(WGPURenderPassEncoder pass) const {
    if (node_buffer.length == 0)
        return;
    wgpuRenderPassEncoderSetPipeline(pass, body_pipeline.get());
    model::ModelBuffers::draw_instanced(pass, body_model, node_buffer);
}

void NodesPipeline::draw_trays(WGPURenderPassEncoder pass) const {
    if (node_buffer.length == 0)
        return;
    wgpuRenderPassEncoderSetPipeline(pass, tray_pipeline.get());
    model::ModelBuffers::draw_instanced(pass, tray_model, node_buffer);
}

void NodesPipeline::draw_previews(WGPURenderPassEncoder pass) const {
    // Issues 4 vertices per preview, the strip of the pane's corners.
    model::draw_procedural_instances(pass, preview_pipeline.get(), &preview_buffer, 4);
}

void NodesPipeline::draw_sockets(WGPURenderPassEncoder pass) const {
    // Issues 8 vertices per socket, four pairs along the rounded bar.
    model::draw_procedural_instances(pass, socket_pipeline.get(), &socket_buffer, 8);
}

}  // namespace gf::nodes
