/*
 * Owns every GPU object of the level-select map and draws it in two passes. `create` loads the
 * embedded meshes and shaders and builds the pipelines, buffers and bind groups once. One uniform
 * buffer is shared by the level bind group and by both ribbon bind groups. `update_previews`
 * rebuilds the per-level preview pipelines only when the preview set's identity changes. `prepare`
 * writes one frame's uniforms and instance lists, and must run before `render`. `render`
 * dispatches the compute work, draws the opaque scene and the character, blurs that result, then
 * draws the glass shells and message boxes over it and blits the image into the target.
 */
#include "game/level_select/render/level_select_pipeline.h"

#include "assets/media_files.h"
#include "base/fault.h"
#include "game/level_select/render/level_select_shaders.h"
#include "model/embedded_models.h"
#include "platform/embed/embedded_file.h"
#include "platform/gpu/bind_group.h"
#include "platform/gpu/buffer.h"
#include "platform/gpu/implied_layout.h"
#include "platform/gpu/loading_pass.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/texture.h"
#include "surfaces/quad.h"

#include <spdlog/spdlog.h>

#include <array>

namespace gf::game {

namespace {

// The multisample count; the surfaces and every pipeline built here share it, so their targets and
// pipelines match.
constexpr std::uint32_t kSamples = 4;

// The layout keeps only a pointer to `attributes`, so the span must outlive any pipeline built
// from the layout. The constant tables below have static storage for that reason.
WGPUVertexBufferLayout instance_layout(std::uint64_t stride,
                                       std::span<const WGPUVertexAttribute> attributes) {
    WGPUVertexBufferLayout layout = WGPU_VERTEX_BUFFER_LAYOUT_INIT;
    layout.stepMode = WGPUVertexStepMode_Instance;
    layout.arrayStride = stride;
    layout.attributeCount = attributes.size();
    layout.attributes = attributes.data();
    return layout;
}

// The offsets 0, 8, 12 and 24 follow `LevelInstance`'s position, active, lights and hovered
// fields, and its stride is 28. The shader locations start at 2 so they do not clash with the mesh
// layout bound beside them.
constexpr WGPUVertexAttribute kLevelAttributes[] = {
    {nullptr, WGPUVertexFormat_Float32x2, 0, 2},
    {nullptr, WGPUVertexFormat_Float32, 8, 3},
    {nullptr, WGPUVertexFormat_Float32x3, 12, 4},
    {nullptr, WGPUVertexFormat_Float32, 24, 5},
};
// These offsets must follow the fields of `nodes::LinkInstance`; the last attribute ends at byte
// 48.
constexpr WGPUVertexAttribute kLinkAttributes[] = {
    {nullptr, WGPUVertexFormat_Float32x3, 0, 2},  {nullptr, WGPUVertexFormat_Float32x2, 12, 3},
    {nullptr, WGPUVertexFormat_Float32x2, 20, 4}, {nullptr, WGPUVertexFormat_Float32x2, 28, 5},
    {nullptr, WGPUVertexFormat_Float32x2, 36, 6}, {nullptr, WGPUVertexFormat_Float32, 44, 7},
};
// These offsets must follow `MessageBoxInstance`; the last attribute ends at byte 36.
constexpr WGPUVertexAttribute kMessageBoxAttributes[] = {
    {nullptr, WGPUVertexFormat_Float32x2, 0, 2},  {nullptr, WGPUVertexFormat_Float32x2, 8, 3},
    {nullptr, WGPUVertexFormat_Float32x3, 16, 4}, {nullptr, WGPUVertexFormat_Float32, 28, 5},
    {nullptr, WGPUVertexFormat_Float32, 32, 6},
};
// A single vec2 per instance: with an 8-byte stride, the first instance a draw names picks which
// preview's position the shader reads.
constexpr WGPUVertexAttribute kPreviewAttributes[] = {{nullptr, WGPUVertexFormat_Float32x2, 0, 0}};

// Unless a caller says otherwise, a pipeline gets the default label, replaces colour instead of
// blending, draws triangle lists and culls back faces.
struct PipelineShape {
    std::string_view label = "Level select level render pipeline";
    WGPUPipelineLayout layout = nullptr;
    WGPUShaderModule vertex = nullptr;
    WGPUShaderModule fragment = nullptr;
    std::span<const WGPUVertexBufferLayout> buffers;
    gpu::Blend blend = gpu::Blend::Replace;
    WGPUPrimitiveTopology topology = WGPUPrimitiveTopology_TriangleList;
    WGPUCullMode cull = WGPUCullMode_Back;
};

// Every pipeline here writes depth and renders at `kSamples` samples, so all of them can share the
// surfaces' multisampled colour and depth targets.
gpu::RenderPipeline build(const gpu::Device& device, WGPUTextureFormat format, const PipelineShape& shape) {
    return gpu::create_render_pipeline(device, {.label = shape.label,
                                                .layout = shape.layout,
                                                .vertex = {shape.vertex},
                                                .vertex_buffers = shape.buffers,
                                                .fragment = {shape.fragment},
                                                .target = {.format = format, .blend = shape.blend},
                                                .topology = shape.topology,
                                                .cull = shape.cull,
                                                .samples = kSamples,
                                                .depth_stencil = gpu::DepthStencil{.depth_write = true}});
}

// Takes the mesh by value; the callers move their meshes in.
template <typename V>
model::ModelBuffers upload(const gpu::Device& device, std::string_view label, model::LoadedMesh<V> mesh) {
    return model::ModelBuffers::create(device, label, mesh);
}

// The tape's label paper as one luminance channel.
gpu::Texture tape_label_texture(const gpu::Device& device, const gpu::Queue& queue) {
    // A missing or undecodable file stops the program with the same message.
    auto png = embed::find(TAPE_LABEL_PNG);
    if (!png)
        model::stop("Invalid tape label texture!");
    auto image = gpu::decode_png(*png);
    if (!image)
        model::stop("Invalid tape label texture!");
    // The width is widened before multiplying so the texel count is computed in `size_t`.
    std::vector<std::uint8_t> luminance(static_cast<std::size_t>(image->width) * image->height);
    for (std::size_t i = 0; i < luminance.size(); ++i)
        luminance[i] = image->rgba[4 * i];
    auto texture =
        gpu::create_texture(device, {.label = "Level Select tape texture",
                                     .width = image->width,
                                     .height = image->height,
                                     .format = WGPUTextureFormat_R8Unorm,
                                     .usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst});
    WGPUTexelCopyTextureInfo destination = WGPU_TEXEL_COPY_TEXTURE_INFO_INIT;
    destination.texture = texture.get();
    WGPUTexelCopyBufferLayout layout = WGPU_TEXEL_COPY_BUFFER_LAYOUT_INIT;
    // One byte per texel in R8, so a row is exactly `width` bytes; a queue texture write has no
    // row alignment requirement.
    layout.bytesPerRow = image->width;
    layout.rowsPerImage = image->height;
    const WGPUExtent3D size{image->width, image->height, 1};
    wgpuQueueWriteTexture(queue.get(), &destination, luminance.data(), luminance.size(), &layout, &size);
    return texture;
}

// Indices are 32-bit and the base vertex is 0. `first_instance` shifts the instance index, and the
// buttons use it to tell their draws apart.
void draw_model(WGPURenderPassEncoder pass, const model::ModelBuffers& model, std::uint32_t instances,
                std::uint32_t first_instance = 0) {
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, model.vertex_buffer.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetIndexBuffer(pass, model.index_buffer.get(), WGPUIndexFormat_Uint32, 0,
                                        WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderDrawIndexed(pass, model.indices, instances, 0, 0, first_instance);
}

}  // namespace

std::string describe(const TooManyPreviewsError& error) {
    return "the world has " + std::to_string(error.count) + " level previews, more than the " +
           std::to_string(kMaxLevelPreviews) + " the level select can show";
}

// Compiles the preview's own WGSL as the fragment stage; it shares the preview vertex shader and
// draws a four-vertex strip. `preview.wgsl` must be set, because it is dereferenced.
gpu::RenderPipeline build_level_preview_pipeline(const gpu::Device& device, WGPUTextureFormat format,
                                                 const gpu::PipelineLayout& layout,
                                                 const gpu::ShaderModule& vertex_shader,
                                                 const PreviewShaderInstance& preview) {
    auto module = gpu::create_shader_module(device, "Level Select preview shader", *preview.wgsl);
    const WGPUVertexBufferLayout positions = instance_layout(8, kPreviewAttributes);
    return build(device, format,
                 {.layout = layout.get(),
                  .vertex = vertex_shader.get(),
                  .fragment = module.get(),
                  .buffers = {&positions, 1},
                  .topology = WGPUPrimitiveTopology_TriangleStrip});
}

// The order matters. The surfaces are created before the layout that includes their blur layout.
// The uniform buffer is created before every bind group that names it. The ribbon pipelines are
// built before their bind groups, which are taken from those pipelines.
LevelSelectPipeline LevelSelectPipeline::create(const gpu::Device& device, const gpu::Queue& queue,
                                                WGPUTextureFormat format) {
    using model::embedded_model;
    using model::expect_mesh;
    LevelSelectPipeline p;
    p.format = format;

    // Each loader matches the vertex layout its pipeline uses. Normal meshes feed the machine
    // parts and message boxes, positions feed the marker, colour meshes feed the display and
    // buttons, and UV-colour meshes feed the tape.
    auto shell = expect_mesh(model::load_mesh_normals(embedded_model(model::kShell)));
    auto inner = expect_mesh(model::load_mesh_normals(embedded_model(model::kInnerBitz)));
    auto wires = expect_mesh(model::load_mesh_normals(embedded_model(model::kWiresSmall)));
    auto lights = expect_mesh(model::load_mesh_normals(embedded_model(model::kBlinkenlighten)));
    auto screen = expect_mesh(model::load_mesh_normals(embedded_model(model::kScreen)));
    auto begin = expect_mesh(model::load_mesh_positions(embedded_model(model::kBegin)));
    auto display = expect_mesh(model::load_mesh_colour(embedded_model(model::kScreenBoard)));
    auto start = expect_mesh(model::load_mesh_colour(embedded_model(model::kStartButton)));
    auto stop = expect_mesh(model::load_mesh_colour(embedded_model(model::kStopButton)));
    auto reset = expect_mesh(model::load_mesh_colour(embedded_model(model::kResetButton)));
    auto tape = expect_mesh(model::load_mesh_uv_colour(embedded_model(model::kTape)));
    auto tape_start = expect_mesh(model::load_mesh_uv_colour(embedded_model(model::kTapeStart)));
    auto tape_stop = expect_mesh(model::load_mesh_uv_colour(embedded_model(model::kTapeStop)));
    auto message_box = expect_mesh(model::load_mesh_normals(embedded_model(model::kMessageBox)));

    auto level_vertex =
        gpu::create_shader_module(device, "Level select level vertex shader", level_vertex_wgsl());
    auto inner_fragment = gpu::create_shader_module(device, "Level select level inner bitz frag shader",
                                                    inner_bitz_fragment_wgsl());
    auto shell_fragment =
        gpu::create_shader_module(device, "Level select level shell frag shader", shell_fragment_wgsl());
    auto lights_fragment =
        gpu::create_shader_module(device, "Level select level lights frag shader", lights_fragment_wgsl());
    auto wires_fragment =
        gpu::create_shader_module(device, "Level select level wires frag shader", wires_fragment_wgsl());
    auto screen_fragment =
        gpu::create_shader_module(device, "Level select level screen frag shader", screen_fragment_wgsl());
    auto display_shader =
        gpu::create_shader_module(device, "Level select scene scene display shaders", scene_display_wgsl());
    auto tape_shader =
        gpu::create_shader_module(device, "Level select scene scene display shaders", tape_wgsl());
    auto buttons_shader =
        gpu::create_shader_module(device, "Level select scene buttons shaders", buttons_wgsl());
    auto noise_shader = gpu::create_shader_module(device, "Level select scene noise shaders", noise_wgsl());
    auto begin_shader =
        gpu::create_shader_module(device, "Level select level begin frag shader", begin_wgsl());
    auto link_vertex = gpu::create_shader_module(device, "Level select link vert shader", link_vertex_wgsl());
    auto link_fragment =
        gpu::create_shader_module(device, "Level select link frag shader", link_fragment_wgsl());
    p.quad_shader = gpu::create_shader_module(device, "Quad Vertex Shader", surfaces::scene_quad_wgsl());
    auto message_shader =
        gpu::create_shader_module(device, "Level select message box shaders", message_box_wgsl());

    p.surfaces =
        surfaces::Surfaces::create(device, format, kSamples, p.quad_shader, surfaces::Transparency::Opaque);

    // Group 0 holds the shared uniform record and is visible to both vertex and fragment stages.
    p.level_bind_group_layout = gpu::create_bind_group_layout(
        device, "Level select level bind group layout",
        {gpu::layout::uniform_buffer(0, WGPUShaderStage_Vertex | WGPUShaderStage_Fragment)});
    p.layout_without_blur = gpu::create_pipeline_layout(device, "Level select pipeline layout without blur",
                                                        {p.level_bind_group_layout.get()});
    // The second layout adds the surfaces' blur layout as group 1. The shell samples the blurred
    // first pass through it, and the tape binds its label texture in the same slot.
    p.layout_with_blur =
        gpu::create_pipeline_layout(device, "Level select pipeline layout with blur",
                                    {p.level_bind_group_layout.get(), p.surfaces.blur_layout.get()});

    p.models.shell = upload(device, "Level Select Outer Shell", std::move(shell));
    p.models.inner_bitz = upload(device, "Level Select Inner Bitz", std::move(inner));
    p.models.small_wires = upload(device, "Level Select Small Wires", std::move(wires));
    p.models.small_lights = upload(device, "Level Select Small Lights", std::move(lights));
    p.models.screen = upload(device, "Level Select Screen", std::move(screen));
    p.models.begin = upload(device, "Level Select Begin", std::move(begin));
    p.models.scene_display = upload(device, "Level Select Scene Display", std::move(display));
    p.models.start_button = upload(device, "Level Select Start Button", std::move(start));
    p.models.stop_button = upload(device, "Level Select Start Button", std::move(stop));
    p.models.reset_button = upload(device, "Level Select Reset Button", std::move(reset));
    p.models.tape = upload(device, "Level Select Tape", std::move(tape));
    p.models.tape_start = upload(device, "Level Select Tape Start", std::move(tape_start));
    p.models.tape_stop = upload(device, "Level Select Tape Stop", std::move(tape_stop));
    p.models.message_box = upload(device, "Level Select Message Box", std::move(message_box));

    p.tape_texture = tape_label_texture(device, queue);
    p.tape_view = gpu::create_view(p.tape_texture);
    p.tape_sampler = gpu::create_sampler(device, {});

    // Both instance buffers hold at most `kMaxLevelSelectInstances` records.
    p.level_buffer = model::InstanceBuffer<LevelInstance>::create(
        device, "Level Select Level Instance Buffer", kMaxLevelSelectInstances);
    p.link_buffer = model::InstanceBuffer<nodes::LinkInstance>::create(
        device, "Level Select Link Instance Buffer", kMaxLevelSelectInstances);
    // The uniform buffer is `kLevelSelectUniformBufferBytes` long, room for the 60-byte
    // `LevelSelectUniforms` record.
    p.uniform_buffer =
        gpu::create_buffer(device, {.label = "Level Select Uniform Buffer",
                                    .size = kLevelSelectUniformBufferBytes,
                                    .usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst});
    p.level_bind_group =
        gpu::create_bind_group(device, "Level select level bind group", p.level_bind_group_layout,
                               {gpu::bind::buffer(0, p.uniform_buffer)});
    // Built against the blur layout so the tape pipeline, which uses the with-blur layout, can
    // bind its label at group 1.
    p.texture_bind_group =
        gpu::create_bind_group(device, "Level select texture bind group", p.surfaces.blur_layout,
                               {gpu::bind::texture(0, p.tape_view), gpu::bind::sampler(1, p.tape_sampler)});

    const auto normal_vertex = model::vertex_buffer_layout<model::NormalVertex>();
    const auto planar_vertex = model::vertex_buffer_layout<model::PlanarVertex>();
    const auto colour_vertex = model::vertex_buffer_layout<model::ColourVertex>();
    const auto colour_uv_vertex = model::vertex_buffer_layout<model::ColourUvVertex>();
    // Slot 0 carries the mesh vertices and slot 1 the per-level instances; `render` binds the
    // level buffer at slot 1 to match.
    const std::array machine_buffers{normal_vertex, instance_layout(sizeof(LevelInstance), kLevelAttributes)};
    const WGPUVertexBufferLayout link_buffers = instance_layout(sizeof(nodes::LinkInstance), kLinkAttributes);
    const std::array message_buffers{normal_vertex,
                                     instance_layout(sizeof(MessageBoxInstance), kMessageBoxAttributes)};
    const WGPUPipelineLayout without = p.layout_without_blur.get();
    const WGPUPipelineLayout with = p.layout_with_blur.get();

    // All five machine parts share the vertex shader and buffers. Only the shell uses the
    // with-blur layout, because it is drawn in the second pass over the blurred image.
    auto machine = [&](WGPUPipelineLayout layout, const gpu::ShaderModule& fragment) {
        return build(device, format,
                     {.layout = layout,
                      .vertex = level_vertex.get(),
                      .fragment = fragment.get(),
                      .buffers = machine_buffers});
    };
    p.inner_bitz_pipeline = machine(without, inner_fragment);
    p.shell_pipeline = machine(with, shell_fragment);
    p.lights_pipeline = machine(without, lights_fragment);
    p.wires_pipeline = machine(without, wires_fragment);
    p.screen_pipeline = machine(without, screen_fragment);
    // Has no mesh: one instance buffer at slot 0 and a strip of `kTubeRingVertices` vertices per
    // link, so the vertex shader forms the ring from the vertex index.
    p.link_pipeline = build(device, format,
                            {.layout = without,
                             .vertex = link_vertex.get(),
                             .fragment = link_fragment.get(),
                             .buffers = {&link_buffers, 1},
                             .topology = WGPUPrimitiveTopology_TriangleStrip});
    // The marker is a flat sheet seen from either side.
    p.begin_pipeline = build(device, format,
                             {.layout = without,
                              .vertex = begin_shader.get(),
                              .fragment = begin_shader.get(),
                              .buffers = {&planar_vertex, 1},
                              .blend = gpu::Blend::Alpha,
                              .cull = WGPUCullMode_None});
    p.display_pipeline = build(device, format,
                               {.layout = without,
                                .vertex = display_shader.get(),
                                .fragment = display_shader.get(),
                                .buffers = {&colour_vertex, 1}});
    p.tape_pipeline = build(device, format,
                            {.layout = with,
                             .vertex = tape_shader.get(),
                             .fragment = tape_shader.get(),
                             .buffers = {&colour_uv_vertex, 1}});
    p.buttons_pipeline = build(device, format,
                               {.label = "Level select buttons render pipeline",
                                .layout = without,
                                .vertex = buttons_shader.get(),
                                .fragment = buttons_shader.get(),
                                .buffers = {&colour_vertex, 1}});
    // The screen quad is drawn from either side: its corner order does not follow the winding.
    p.noise_pipeline = build(device, format,
                             {.label = "Level select noisy screen render pipeline",
                              .layout = without,
                              .vertex = noise_shader.get(),
                              .fragment = noise_shader.get(),
                              .topology = WGPUPrimitiveTopology_TriangleStrip,
                              .cull = WGPUCullMode_None});

    p.preview_vertex_shader =
        gpu::create_shader_module(device, "Level select preview vertex shader", preview_vertex_wgsl());
    // Eight bytes (two floats) per preview, for up to `kMaxLevelPreviews` previews.
    p.preview_position_buffer =
        gpu::create_buffer(device, {.label = "Level select preview position buffer",
                                    .size = 8 * kMaxLevelPreviews,
                                    .usage = WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst});
    p.intro_pipeline = intro::IntroPipeline::create(device, format);

    // The compute pass fills the ribbon instance buffer on the GPU, and the ribbon render pipeline
    // reads it back through its own bind group. The buffer is storage-only, so the processor never
    // writes it.
    auto ribbon_compute =
        gpu::create_shader_module(device, "Level Select ribbon cable compute shader", ribbon_compute_wgsl());
    p.ribbon_compute_pipeline = gpu::create_compute_pipeline(
        device, "Level Select ribbon cable compute shader", ribbon_compute, "create_instances");
    p.ribbon_instance_buffer =
        gpu::create_buffer(device, {.label = "Level Select ribbon cable instance buffer",
                                    .size = std::uint64_t{kRibbonSegments} * kRibbonRecordBytes,
                                    .usage = WGPUBufferUsage_Storage});
    auto ribbon_vertex =
        gpu::create_shader_module(device, "Level select ribbon vert shader", ribbon_vertex_wgsl());
    // The strands are rings: seen from inside at the cable's open ends.
    p.ribbon_render_pipeline = build(device, format,
                                     {.layout = nullptr,
                                      .vertex = ribbon_vertex.get(),
                                      .fragment = wires_fragment.get(),
                                      .topology = WGPUPrimitiveTopology_TriangleStrip});
    p.ribbon_compute_bind_group = gpu::create_bind_group(
        device, "Level Select Ribbon Compute Bind Group", p.ribbon_compute_pipeline, 0,
        {gpu::bind::buffer(0, p.uniform_buffer), gpu::bind::buffer(1, p.ribbon_instance_buffer)});
    p.ribbon_render_bind_group = gpu::create_bind_group(
        device, "Level Select Ribbon Render Bind Group", p.ribbon_render_pipeline, 0,
        {gpu::bind::buffer(0, p.uniform_buffer), gpu::bind::buffer(1, p.ribbon_instance_buffer)});

    // The dialogue boxes are mirrored for the player's lines, so neither face is culled.
    p.message_box_pipeline = build(device, format,
                                   {.layout = with,
                                    .vertex = message_shader.get(),
                                    .fragment = message_shader.get(),
                                    .buffers = message_buffers,
                                    .blend = gpu::Blend::Alpha,
                                    .cull = WGPUCullMode_None});
    p.message_box_buffer = model::InstanceBuffer<MessageBoxInstance>::create(
        device, "Level Select Message Box Instance Buffer", kMaxLevelSelectInstances);
    // The tape and buttons show their start state until `prepare` says otherwise.
    p.running = false;
    return p;
}

Result<Ok, TooManyPreviewsError> LevelSelectPipeline::update_previews(
    const gpu::Device& device, const gpu::Queue& queue, Instant identity,
    std::span<const PreviewShaderInstance> previews, gpu::WgslValidator* validator) {
    // A set already built for the same identity is kept, even an empty one, so previews are
    // compiled only when the identity changes.
    if (preview_pipelines && preview_set_id == identity)
        return Ok{};
    // The position buffer has room for 256 previews; a bigger world is refused before anything is written.
    if (previews.size() > kMaxLevelPreviews)
        return Err(TooManyPreviewsError{previews.size()});
    std::vector<LevelPreviewPipeline> built;
    std::vector<float> positions;
    built.reserve(previews.size());
    positions.reserve(2 * previews.size());
    // Positions are written for every preview, including skipped ones, so position `i` always
    // belongs to preview `i`. The stored slot `i` becomes the instance offset that selects it at
    // draw time.
    for (std::size_t i = 0; i < previews.size(); ++i) {
        positions.push_back(previews[i].position.x);
        positions.push_back(previews[i].position.y);
        if (!previews[i].wgsl)
            continue;
        // Without a validator the WGSL is not checked here and goes straight to module creation.
        // With one, a preview that fails is logged by index and left out.
        if (validator != nullptr) {
            if (auto checked = validator->validate(*previews[i].wgsl); !checked) {
                spdlog::warn("level preview {} does not compile and is not shown: {}", i, checked.error());
                continue;
            }
        }
        built.push_back({build_level_preview_pipeline(device, format, layout_without_blur,
                                                      preview_vertex_shader, previews[i]),
                         static_cast<std::uint32_t>(i)});
    }
    // The whole set is replaced at once; pipelines of the old set that are not rebuilt are
    // dropped.
    preview_pipelines = std::move(built);
    preview_set_id = identity;
    gpu::write_buffer(queue, preview_position_buffer, std::as_bytes(std::span(positions)));
    return Ok{};
}

// Writes one frame's data: the uniform record, the three instance lists, and the intro pipeline's
// character and strand uniforms. `render` then draws as many instances as the buffers' lengths
// record.
Result<Ok, model::TooManyInstancesError> LevelSelectPipeline::prepare(
    const gpu::Queue& queue, const LevelSelectUniforms& uniforms, std::span<const LevelInstance> levels,
    std::span<const nodes::LinkInstance> links, std::span<const MessageBoxInstance> messages,
    const shaders::ActiveLevelUniforms& character, std::span<const shaders::Bone> bones,
    const intro::TubeUniforms& tubes, bool is_running) {
    gpu::write_record(queue, uniform_buffer, uniforms);
    GF_CHECK(level_buffer.write(queue, levels));
    GF_CHECK(link_buffer.write(queue, links));
    GF_CHECK(message_box_buffer.write(queue, messages));
    intro_pipeline.write_uniforms(queue, character, bones);
    intro_pipeline.write_tube_uniforms(queue, tubes);
    // Chooses the stop or start tape and button in `render`.
    running = is_running;
    return Ok{};
}

void LevelSelectPipeline::render(WGPUTextureView target, WGPUCommandEncoder encoder,
                                 const gpu::PassViewport& clip, bool machine_shown) const {
    // The strand compute work is encoded every frame, even when there is no drawing area.
    intro_pipeline.dispatch_noodles(encoder);
    // Encoded before the render passes, so the ribbon instances are written before the ribbon draw
    // reads them.
    if (machine_shown) {
        WGPUComputePassDescriptor descriptor = WGPU_COMPUTE_PASS_DESCRIPTOR_INIT;
        auto pass =
            gpu::ComputePassEncoder::acquire(wgpuCommandEncoderBeginComputePass(encoder, &descriptor));
        wgpuComputePassEncoderSetBindGroup(pass.get(), 0, ribbon_compute_bind_group.get(), 0, nullptr);
        wgpuComputePassEncoderSetPipeline(pass.get(), ribbon_compute_pipeline.get());
        wgpuComputePassEncoderDispatchWorkgroups(pass.get(), kRibbonPieces, 1, 1);
        wgpuComputePassEncoderEnd(pass.get());
    }
    // No drawing area yet (or a minimised window): nothing to draw or show.
    if (!surfaces.drawable())
        return;
    const surfaces::SurfaceTargets& targets = *surfaces.targets;
    const auto levels = static_cast<std::uint32_t>(level_buffer.length);
    const auto links = static_cast<std::uint32_t>(link_buffer.length);
    {
        auto pass = gpu::RenderPass::begin(encoder, surfaces.drawing_pass("Render pass"));
        WGPURenderPassEncoder p = pass.get();
        intro_pipeline.draw_noodles(p);
        // Group 0 and the level instances at slot 1 are set once for all machine parts. The marker
        // pipeline reads only slot 0. It is always drawn, and its uniform position is the far
        // value when it is hidden.
        wgpuRenderPassEncoderSetBindGroup(p, 0, level_bind_group.get(), 0, nullptr);
        wgpuRenderPassEncoderSetVertexBuffer(p, 1, level_buffer.buffer.get(), 0, WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderSetPipeline(p, begin_pipeline.get());
        draw_model(p, models.begin, 1);
        // A world with no levels skips the machine parts and the shells alike.
        if (levels > 0) {
            wgpuRenderPassEncoderSetPipeline(p, inner_bitz_pipeline.get());
            draw_model(p, models.inner_bitz, levels);
            wgpuRenderPassEncoderSetPipeline(p, lights_pipeline.get());
            draw_model(p, models.small_lights, levels);
            wgpuRenderPassEncoderSetPipeline(p, wires_pipeline.get());
            draw_model(p, models.small_wires, levels);
            wgpuRenderPassEncoderSetPipeline(p, screen_pipeline.get());
            draw_model(p, models.screen, levels);
        }
        if (links > 0) {
            wgpuRenderPassEncoderSetPipeline(p, link_pipeline.get());
            // Replaces the mesh buffer at slot 0, because the link pipeline takes its instances
            // there.
            wgpuRenderPassEncoderSetVertexBuffer(p, 0, link_buffer.buffer.get(), 0, WGPU_WHOLE_SIZE);
            wgpuRenderPassEncoderDraw(p, kTubeRingVertices, links, 0, 0);
        }
        if (preview_pipelines && !preview_pipelines->empty()) {
            wgpuRenderPassEncoderSetVertexBuffer(p, 0, preview_position_buffer.get(), 0, WGPU_WHOLE_SIZE);
            for (const LevelPreviewPipeline& preview : *preview_pipelines) {
                wgpuRenderPassEncoderSetPipeline(p, preview.pipeline.get());
                // One instance with `first_instance` set to the slot makes the shader read that
                // preview's position from the shared buffer.
                wgpuRenderPassEncoderDraw(p, 4, 1, 0, preview.slot);
            }
        }
        if (machine_shown) {
            wgpuRenderPassEncoderSetPipeline(p, display_pipeline.get());
            draw_model(p, models.scene_display, 1);
            wgpuRenderPassEncoderSetPipeline(p, tape_pipeline.get());
            // The tape's label texture goes in group 1 for the tape pipeline; group 0 still holds
            // the level uniforms.
            wgpuRenderPassEncoderSetBindGroup(p, 1, texture_bind_group.get(), 0, nullptr);
            draw_model(p, models.tape, 1);
            draw_model(p, running ? models.tape_stop : models.tape_start, 1);
            wgpuRenderPassEncoderSetPipeline(p, buttons_pipeline.get());
            // The instance index tells the buttons apart. Start or stop is 0 and reset is 1,
            // matching the uniform `hovered_button` (1 and 2, minus one), so the shader can light
            // the hovered one.
            draw_model(p, running ? models.stop_button : models.start_button, 1, 0);
            draw_model(p, models.reset_button, 1, 1);
            wgpuRenderPassEncoderSetPipeline(p, noise_pipeline.get());
            wgpuRenderPassEncoderDraw(p, 4, 1, 0, 0);
            // The ribbon's derived layout needs its own group 0 in place of the level bind group.
            wgpuRenderPassEncoderSetBindGroup(p, 0, ribbon_render_bind_group.get(), 0, nullptr);
            wgpuRenderPassEncoderSetPipeline(p, ribbon_render_pipeline.get());
            wgpuRenderPassEncoderDraw(p, kTubeRingVertices, kRibbonSegments, 0, 0);
        }
        intro_pipeline.draw_character(p);
    }
    // Blurs the first pass's image, which the shells then sample through `blurred_bind_group`.
    surfaces.blur(encoder);
    {
        // The glass and the boxes over the frosted first layer, against the depth it left.
        const auto pass = gpu::LoadingPass::begin(encoder, "Render pass",
                                                  {.colour = targets.msaa_view.get(),
                                                   .resolve_target = targets.resolve_view.get(),
                                                   .depth_stencil = targets.depth_view.get()});
        WGPURenderPassEncoder p = pass.get();
        wgpuRenderPassEncoderSetBindGroup(p, 0, level_bind_group.get(), 0, nullptr);
        wgpuRenderPassEncoderSetBindGroup(p, 1, targets.blurred_bind_group.get(), 0, nullptr);
        wgpuRenderPassEncoderSetPipeline(p, shell_pipeline.get());
        if (levels > 0) {
            // A new pass starts with no bindings, so the level instances are bound at slot 1
            // again.
            wgpuRenderPassEncoderSetVertexBuffer(p, 1, level_buffer.buffer.get(), 0, WGPU_WHOLE_SIZE);
            draw_model(p, models.shell, levels);
        }
        // Message boxes are drawn even when there are no levels.
        if (message_box_buffer.length > 0) {
            wgpuRenderPassEncoderSetPipeline(p, message_box_pipeline.get());
            model::ModelBuffers::draw_instanced(p, models.message_box, message_box_buffer);
        }
    }
    // Copies the resolved image into `target`, limited to `clip`.
    surfaces.blit(encoder, target, clip);
}

}  // namespace gf::game
