/*
 * Builds and drives the GPU work for the active level: a scene layer, the node editor's instances
 * and the message boxes. All of them share one uniform bind group, with the uniforms at binding 0
 * and the literals at binding 1. A frame calls `fit` to size the surfaces and the scene
 * framebuffer, `prepare` to upload uniforms, literals and instances, and `update_shaders` to swap
 * shaders. `render` then asks `plan_composite_frame` for steps built from the instance counts in
 * `frame_state` and records them in that order. The editor pass, detail pass and per-draw dispatch
 * below turn each step into render passes.
 */
#include "scene/composite/active_level_pipeline.h"

#include "base/fault.h"
#include "model/embedded_models.h"
#include "model/loaders.h"
#include "platform/gpu/bind_group.h"
#include "platform/gpu/buffer.h"
#include "platform/gpu/loading_pass.h"
#include "platform/gpu/pipeline.h"
#include "scene/composite/message_box_shader.h"
#include "surfaces/quad.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace gf::scene {
namespace {

// One sample count for both the surfaces' targets and the message box pipeline: a pipeline's
// sample count must match that of the attachments it draws into.
constexpr std::uint32_t kSamples = 4;

// Two three-float attributes at shader locations 0 and 1, the second 12 bytes in, just past the
// first. The stride comes from `model::NormalVertex` itself.
WGPUVertexBufferLayout normal_vertex_layout() {
    static constexpr WGPUVertexAttribute attributes[] = {
        {nullptr, WGPUVertexFormat_Float32x3, 0, 0},
        {nullptr, WGPUVertexFormat_Float32x3, 12, 1},
    };
    WGPUVertexBufferLayout layout = WGPU_VERTEX_BUFFER_LAYOUT_INIT;
    layout.stepMode = WGPUVertexStepMode_Vertex;
    layout.arrayStride = sizeof(model::NormalVertex);
    layout.attributeCount = std::size(attributes);
    layout.attributes = attributes;
    return layout;
}

// Instance attributes continue at locations 2 to 6 after the vertex's 0 and 1. Their offsets
// follow `game::MessageBoxInstance`: two float pairs at 0 and 8, a float triple from 16 to 28,
// then single floats at 28 and 32, ending at 36 bytes.
WGPUVertexBufferLayout message_box_instance_layout() {
    static constexpr WGPUVertexAttribute attributes[] = {
        {nullptr, WGPUVertexFormat_Float32x2, 0, 2},  {nullptr, WGPUVertexFormat_Float32x2, 8, 3},
        {nullptr, WGPUVertexFormat_Float32x3, 16, 4}, {nullptr, WGPUVertexFormat_Float32, 28, 5},
        {nullptr, WGPUVertexFormat_Float32, 32, 6},
    };
    WGPUVertexBufferLayout layout = WGPU_VERTEX_BUFFER_LAYOUT_INIT;
    layout.stepMode = WGPUVertexStepMode_Instance;
    layout.arrayStride = sizeof(game::MessageBoxInstance);
    layout.attributeCount = std::size(attributes);
    layout.attributes = attributes;
    return layout;
}

// Keeps only the low 32 bits of a buffer length.
std::uint32_t count_of(std::uint64_t length) {
    return static_cast<std::uint32_t>(length);
}

}  // namespace

// Clamps a viewport into a width x height target. Non-finite coordinates count as 0. The far edges
// are clamped no lower than the near ones, so width and height are never negative. Example: {-10,
// 5, 100, 50} in 64x64 gives x0 = 0, y0 = 5, x1 = min(90, 64) = 64, y1 = 55, so {0, 5, 64, 50}.
gpu::PassViewport clamp_viewport(gpu::PassViewport v, std::uint32_t width, std::uint32_t height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    auto finite_or_zero = [](float f) { return std::isfinite(f) ? f : 0.0f; };
    float x0 = std::clamp(finite_or_zero(v.x), 0.0f, w);
    float y0 = std::clamp(finite_or_zero(v.y), 0.0f, h);
    float x1 = std::clamp(finite_or_zero(v.x + v.width), x0, w);
    float y1 = std::clamp(finite_or_zero(v.y + v.height), y0, h);
    return {x0, y0, x1 - x0, y1 - y0};
}

ActiveLevelPipeline ActiveLevelPipeline::create(const gpu::Device& device, const gpu::Queue& queue,
                                                WGPUTextureFormat format) {
    ActiveLevelPipeline p;
    p.format_ = format;
    // The quad module is made first because `surfaces::Surfaces::create` takes it.
    p.quad_module = gpu::create_shader_module(device, "Quad Vertex Shader", surfaces::scene_quad_wgsl());
    p.surfaces = surfaces::Surfaces::create(device, format, kSamples, p.quad_module,
                                            surfaces::Transparency::Transparent);

    // `prepare` writes the primitive's uniforms struct here each frame, and `render` binds it at
    // binding 0.
    p.uniform_buffer =
        gpu::create_buffer(device, {.label = "Node & Link Node Uniform buffer",
                                    .size = shaders::kActiveLevelUniformBufferSize,
                                    .usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst});
    p.literals_buffer =
        gpu::create_buffer(device, {.label = "Node Editor Literals Buffer",
                                    .size = kLiteralsBufferBytes,
                                    .usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst});
    // Binding 0 is seen by both vertex and fragment stages, while the literals at binding 1 are
    // read by the fragment stage only.
    p.uniform_layout = gpu::create_bind_group_layout(
        device, "Uniform Bind Group Layout",
        {gpu::layout::uniform_buffer(0, WGPUShaderStage_Vertex | WGPUShaderStage_Fragment),
         gpu::layout::uniform_buffer(1, WGPUShaderStage_Fragment)});
    p.uniform_bind_group = gpu::create_bind_group(
        device, "Uniform Bind Group", p.uniform_layout,
        {gpu::bind::buffer(0, p.uniform_buffer), gpu::bind::buffer(1, p.literals_buffer)});
    p.render_pipeline_layout =
        gpu::create_pipeline_layout(device, "Render Pipeline Layout", {p.uniform_layout.get()});
    // The second group comes from `p.surfaces.blur_layout`, so the surfaces must exist before this
    // layout. The message box pipeline and the nodes' translucent pipelines use it, and
    // `record_detail_pass` binds the blurred bind group there.
    p.transparent_layout =
        gpu::create_pipeline_layout(device, "Node Transparent Render Pipeline Layout",
                                    {p.uniform_layout.get(), p.surfaces.blur_layout.get()});

    p.nodes_pipeline = nodes::NodesPipeline::create(device, {.layout = p.render_pipeline_layout,
                                                             .translucent_layout = p.transparent_layout,
                                                             .quad_module = p.quad_module,
                                                             .format = format});
    // The framebuffer starts square at `kCharacterLayerSide`. `fit` replaces it with one sized
    // from the primitive's scene resolution.
    p.scene_pipeline = ScenePipeline::create({.device = device,
                                              .queue = queue,
                                              .uniform_buffer = p.uniform_buffer,
                                              .literals_buffer = p.literals_buffer,
                                              .width = kCharacterLayerSide,
                                              .height = kCharacterLayerSide,
                                              .format = format});

    p.message_box_buffer = model::InstanceBuffer<game::MessageBoxInstance>::create(
        device, "Level Select Message Box Instance Buffer", kMaxMessageBoxes);
    // `create` returns no error, so an embedded model that does not load goes to `fault` rather
    // than back to the caller.
    auto mesh = model::load_mesh_normals(model::embedded_model(model::kMessageBox));
    if (!mesh)
        fault("Invalid message box model: " + mesh.error());
    p.message_box_model = model::ModelBuffers::create(device, "Game Message Box Buffers", *mesh);
    p.message_box_shader = gpu::create_shader_module(device, "Scene Message Box Shader", message_box_wgsl());
    // The array's order gives the slots: 0 for the model's vertices, 1 for the per-box instances.
    const WGPUVertexBufferLayout buffers[] = {normal_vertex_layout(), message_box_instance_layout()};
    // The player's boxes are drawn mirrored, which turns their triangles around: no face is culled.
    p.message_box_pipeline = gpu::create_render_pipeline(
        device,
        {.label = "Level select level render pipeline",
         .layout = p.transparent_layout.get(),
         .vertex = {p.message_box_shader.get()},
         .vertex_buffers = buffers,
         .fragment = {p.message_box_shader.get()},
         .target = {.format = format, .blend = gpu::Blend::Replace},
         .cull = WGPUCullMode_None,
         .samples = kSamples,
         .depth_stencil = gpu::DepthStencil{.depth_write = true, .compare = WGPUCompareFunction_Greater}});
    return p;
}

void ActiveLevelPipeline::fit(const gpu::Device& device, const ActiveLevelPrimitive& primitive,
                              const Rect& bounds, float scale) {
    // Target sides come from the widget bounds in physical pixels, rounded before
    // `surfaces::physical_side`. Example: a width of 800 at scale 1.5 gives 1200.
    surfaces.resize(device, surfaces::physical_side(std::round(bounds.width * scale)),
                    surfaces::physical_side(std::round(bounds.height * scale)));
    const Rect& square = primitive.scene_bounds;
    // The scene square in the same scaled pixels. Example: a square at (40, 20), 300 wide, at
    // scale 2 gives the viewport (80, 40, 600, 600).
    scene_viewport =
        gpu::PassViewport{square.x * scale, square.y * scale, square.width * scale, square.height * scale};
    // The layer is as large as the device allows; comparing with that size replaces it once per change.
    const std::uint32_t side =
        std::clamp(primitive.scene_resolution, 1u, std::max(scene_pipeline.max_side, 1u));
    if (scene_pipeline.scene_framebuffer.width != side || scene_pipeline.scene_framebuffer.height != side) {
        scene_pipeline.scene_framebuffer = scene_pipeline.resize_framebuffer(device, format_, side, side);
        // Counts the replacements, which happen only when the clamped side changes.
        ++player_layer_rebuilds;
    }
}

Result<Ok, model::TooManyInstancesError> ActiveLevelPipeline::prepare(const gpu::Queue& queue,
                                                                      const ActiveLevelPrimitive& primitive) {
    // The uniforms struct is copied byte for byte as one element.
    gpu::write_buffer(queue, uniform_buffer, std::as_bytes(std::span(&primitive.uniforms, 1)));
    // Past 512 values the shaders could not read them anyway; the editor refuses the edit that gets there.
    std::span<const float> literals(primitive.literals);
    literals = literals.first(std::min(literals.size(), kMaxLiterals));
    // With no literals, nothing is written and the buffer keeps the values from earlier frames.
    if (!literals.empty())
        gpu::write_buffer(queue, literals_buffer, std::as_bytes(literals));
    // A failure here returns before the message boxes and the scene are written, so those buffers
    // keep their earlier contents.
    if (auto written = nodes_pipeline.write_instances(queue, primitive.nodes); !written)
        return Err(written.error());
    // A long conversation keeps its newest boxes, at the end of the list.
    std::span<const game::MessageBoxInstance> boxes(primitive.messages);
    // Example: with the limit plus five boxes, the first five (the oldest) are dropped.
    if (boxes.size() > kMaxMessageBoxes)
        boxes = boxes.last(kMaxMessageBoxes);
    if (auto written = message_box_buffer.write(queue, boxes); !written)
        return Err(written.error());
    const ScenePrimitive& scene = primitive.scene;
    scene_pipeline.prepare(queue, scene.bones, scene.goal_instances, scene.numeral_size,
                           scene.visible_characters);
    return Ok{};
}

void ActiveLevelPipeline::update_shaders(const gpu::Device& device, const ActiveLevelPrimitive& primitive) {
    // The preview shader is replaced only when the primitive carries one. The scene's fragment
    // shader is handed over every call.
    if (primitive.nodes.preview_shader)
        nodes_pipeline.set_preview_shader(device, *primitive.nodes.preview_shader);
    scene_pipeline.update_fragment_shader(device, primitive.scene.frag_shader, format_, "Scene ");
}

CompositeFrameState ActiveLevelPipeline::frame_state() const {
    CompositeFrameState state;
    state.surfaces_drawable = surfaces.drawable();
    state.has_scene_viewport = scene_viewport.has_value();
    // Stops at whichever is fewer: `kSymbolKinds` or the symbol lists the nodes pipeline holds.
    // Any slot past that keeps its default.
    for (std::size_t i = 0; i < kSymbolKinds && i < nodes_pipeline.symbol_buffers.size(); ++i) {
        state.symbols[i] = count_of(nodes_pipeline.symbol_buffers[i].instance_buffer.length);
    }
    state.links = count_of(nodes_pipeline.link_buffer.length);
    state.nodes = count_of(nodes_pipeline.node_buffer.length);
    state.previews = count_of(nodes_pipeline.preview_buffer.length);
    state.sockets = count_of(nodes_pipeline.socket_buffer.length);
    // These counts come from the buffers' lengths as `prepare` left them, so the plan follows the
    // last upload.
    state.message_boxes = count_of(message_box_buffer.length);
    return state;
}

namespace {

// One draw of the frame's plan inside its pass. Symbol draws come in the order of the symbol lists,
// one for each list that holds instances; `symbol` is the next list to look at.
void record_draw(const ActiveLevelPipeline& p, WGPURenderPassEncoder pass, const CompositeDraw& draw,
                 std::size_t& symbol) {
    const nodes::NodesPipeline& nodes = p.nodes_pipeline;
    switch (draw.kind) {
        // Dereferences both `scene_viewport` and the surface targets, so this draw needs `fit` to
        // have set the viewport and the surfaces to have targets.
        case CompositeDrawKind::SceneComposite: {
            const surfaces::SurfaceTargets& targets = *p.surfaces.targets;
            p.scene_pipeline.composite(pass,
                                       clamp_viewport(*p.scene_viewport, targets.width, targets.height));
            break;
        }
        case CompositeDrawKind::Background:
            nodes.draw_background(pass);
            break;
        case CompositeDrawKind::Symbols:
            // Empty lists are passed over. Example: lists of lengths 3, 0 and 5 give two Symbols
            // draws, of lists 0 and 2. A Symbols draw with no non-empty list left draws nothing.
            while (symbol < nodes.symbol_buffers.size() &&
                   nodes.symbol_buffers[symbol].instance_buffer.length == 0)
                ++symbol;
            if (symbol < nodes.symbol_buffers.size())
                nodes.draw_symbol_list(pass, symbol++);
            break;
        case CompositeDrawKind::Links:
            nodes.draw_links(pass);
            break;
        case CompositeDrawKind::Outlines:
            nodes.draw_outlines(pass);
            break;
        case CompositeDrawKind::Bodies:
            nodes.draw_bodies(pass);
            break;
        case CompositeDrawKind::Trays:
            nodes.draw_trays(pass);
            break;
        case CompositeDrawKind::Previews:
            nodes.draw_previews(pass);
            break;
        case CompositeDrawKind::Sockets:
            nodes.draw_sockets(pass);
            break;
        case CompositeDrawKind::MessageBoxes:
            // Message boxes use their own pipeline rather than one of the nodes pipeline's.
            wgpuRenderPassEncoderSetPipeline(pass, p.message_box_pipeline.get());
            model::ModelBuffers::draw_instanced(pass, p.message_box_model, p.message_box_buffer);
            break;
    }
}

// The pass over the scene layers: the scene square in its own viewport, then the editor's background,
// symbols and links in the widget's area.
void record_editor_pass(const ActiveLevelPipeline& p, const CompositeStep& step, WGPUCommandEncoder encoder,
                        const gpu::PassViewport& clip) {
    const surfaces::SurfaceTargets& targets = *p.surfaces.targets;
    auto pass = gpu::RenderPass::begin(encoder, p.surfaces.drawing_pass(step.label));
    // The clip viewport and the nodes' bind group are set only before the first draw that is not
    // the scene composite, and only once. A scene composite recorded earlier sets its own
    // viewport.
    bool bound = false;
    // Each pass starts again at symbol list 0.
    std::size_t symbol = 0;
    for (const CompositeDraw& draw : step.draws) {
        if (draw.kind != CompositeDrawKind::SceneComposite && !bound) {
            pass.set_viewport(clamp_viewport(clip, targets.width, targets.height));
            p.nodes_pipeline.bind(pass.get(), p.uniform_bind_group.get());
            bound = true;
        }
        record_draw(p, pass.get(), draw, symbol);
    }
}

// The pass over the blurred surfaces; it keeps what the first drew: colour, depth and stencil are loaded.
void record_detail_pass(const ActiveLevelPipeline& p, const CompositeStep& step, WGPUCommandEncoder encoder) {
    const surfaces::SurfaceTargets& targets = *p.surfaces.targets;
    // A loading pass over the same MSAA colour, resolve and depth views, so the first pass's
    // results stay under what this one draws.
    const auto pass = gpu::LoadingPass::begin(encoder, step.label,
                                              {.colour = targets.msaa_view.get(),
                                               .resolve_target = targets.resolve_view.get(),
                                               .depth_stencil = targets.depth_view.get()});
    // This also binds the blurred surface's group, which the translucent draws read. No viewport
    // is set here, unlike the editor pass.
    p.nodes_pipeline.bind(pass.get(), p.uniform_bind_group.get(), targets.blurred_bind_group.get());
    std::size_t symbol = 0;
    for (const CompositeDraw& draw : step.draws)
        record_draw(p, pass.get(), draw, symbol);
}

}  // namespace

void ActiveLevelPipeline::render(WGPUTextureView target, WGPUCommandEncoder encoder,
                                 const gpu::PassViewport& clip) const {
    // The plan is built from the buffer counts, so `prepare` must run before `render` for the plan
    // to match this frame.
    for (const CompositeStep& step : plan_composite_frame(frame_state())) {
        switch (step.kind) {
            case CompositeStepKind::ScenePasses:
                scene_pipeline.render(encoder);
                break;
            case CompositeStepKind::Pass:
                // Passes that read the scene layers go through the editor pass, and all others
                // through the detail pass.
                if (step.reads == CompositeImage::SceneLayers) {
                    record_editor_pass(*this, step, encoder, clip);
                } else {
                    record_detail_pass(*this, step, encoder);
                }
                break;
            case CompositeStepKind::Blur:
                surfaces.blur(encoder);
                break;
            case CompositeStepKind::Blit:
                // The final image goes to the frame's target within the clip.
                surfaces.blit(encoder, target, clip);
                break;
        }
    }
}

}  // namespace gf::scene
