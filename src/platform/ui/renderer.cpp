/*
 * Draws a frame's `DrawList` with WebGPU. `prepare` makes sure the render targets exist, lets
 * custom primitives prepare, uploads vertices, indices and gradient records through the staging
 * belt in their own submit, writes the uniforms, syncs the glyph atlas and rebuilds the bind group
 * when a buffer or the atlas texture has changed. `record` then walks the layers. Geometry layers
 * are drawn into a 4× multisampled texture and resolved: the first one resolves straight into the
 * target, and later ones resolve into a layer texture that is blended over the target. Primitive
 * layers record their own passes onto the target. `render` runs both steps and submits.
 */
#include "platform/ui/renderer.h"

#include "platform/gpu/wgsl.h"

#include <algorithm>
#include <cstring>

namespace gf::ui {

namespace {

// The vertex stage maps physical pixels to clip space; (0, 0) goes to (−1, 1) and the viewport
// size to (1, −1). A paint of 1 scales alpha by the atlas red channel, and 2 or more picks
// gradient record paint − 2. The gradient projects the fragment onto its axis and mixes across the
// last stop pair starting at or before t. Offsets are packed four per vec4f, and equal offsets
// give a hard step. The output is premultiplied and converted to linear for sRGB targets, which
// re-encode on write.
constexpr std::string_view kUiShader = R"(
struct Uniforms {
    viewport: vec2f,
    srgb_target: u32,
    padding: u32,
}

struct Gradient {
    start: vec2f,
    end: vec2f,
    count: u32,
    padding0: u32,
    padding1: u32,
    padding2: u32,
    offsets: array<vec4f, 2>,
    colours: array<vec4f, 8>,
}

@group(0) @binding(0) var<uniform> uniforms: Uniforms;
@group(0) @binding(1) var atlas: texture_2d<f32>;
@group(0) @binding(2) var<storage, read> gradients: array<Gradient>;

struct VertexIn {
    @location(0) position: vec2f,
    @location(1) colour: vec4f,
    @location(2) uv: vec2f,
    @location(3) paint: u32,
}

struct VertexOut {
    @builtin(position) clip: vec4f,
    @location(0) colour: vec4f,
    @location(1) uv: vec2f,
    @location(2) @interpolate(flat) paint: u32,
}

@vertex fn vs_main(in: VertexIn) -> VertexOut {
    var out: VertexOut;
    let ndc = in.position / uniforms.viewport * vec2f(2.0, -2.0) + vec2f(-1.0, 1.0);
    out.clip = vec4f(ndc, 0.0, 1.0);
    out.colour = in.colour;
    out.uv = in.uv;
    out.paint = in.paint;
    return out;
}

fn to_linear(c: vec3f) -> vec3f {
    return select(pow((c + 0.055) / 1.055, vec3f(2.4)), c / 12.92, c <= vec3f(0.04045));
}

fn gradient_colour(index: u32, p: vec2f) -> vec4f {
    let count = min(gradients[index].count, 8u);
    if (count == 0u) {
        return vec4f(0.0);
    }
    let start = gradients[index].start;
    let axis = gradients[index].end - start;
    let span = max(dot(axis, axis), 1e-6);
    let t = clamp(dot(p - start, axis) / span, 0.0, 1.0);
    var colour = gradients[index].colours[0];
    for (var i = 1u; i < count; i++) {
        let a = gradients[index].offsets[(i - 1u) / 4u][(i - 1u) % 4u];
        let b = gradients[index].offsets[i / 4u][i % 4u];
        if (t >= a) {
            let f = select(clamp((t - a) / (b - a), 0.0, 1.0), 1.0, b <= a);
            colour = mix(gradients[index].colours[i - 1u], gradients[index].colours[i], f);
        }
    }
    return colour;
}

@fragment fn fs_main(in: VertexOut) -> @location(0) vec4f {
    var colour = in.colour;
    if (in.paint == 1u) {
        colour.a *= textureLoad(atlas, vec2i(floor(in.uv)), 0).r;
    } else if (in.paint >= 2u) {
        colour *= gradient_colour(in.paint - 2u, in.clip.xy);
    }
    var rgb = colour.rgb;
    if (uniforms.srgb_target == 1u) {
        rgb = to_linear(rgb);
    }
    return vec4f(rgb * colour.a, colour.a);
}
)";

// Lays a resolved UI layer (premultiplied) over the frame.
constexpr std::string_view kCompositeShader = R"(
@group(0) @binding(0) var layer: texture_2d<f32>;

@vertex fn vs_main(@builtin(vertex_index) index: u32) -> @builtin(position) vec4f {
    var corners = array(vec2f(-1.0, -1.0), vec2f(3.0, -1.0), vec2f(-1.0, 3.0));
    return vec4f(corners[index], 0.0, 1.0);
}

@fragment fn fs_main(@builtin(position) position: vec4f) -> @location(0) vec4f {
    return textureLoad(layer, vec2i(position.xy), 0);
}
)";

// The UI pipeline and the multisampled target use this count. The composite pipeline and the layer
// texture use one sample.
constexpr std::uint32_t kSamples = 4;

// Only these two formats count as sRGB targets; any other format gets colours unconverted.
bool is_srgb(WGPUTextureFormat format) {
    return format == WGPUTextureFormat_BGRA8UnormSrgb || format == WGPUTextureFormat_RGBA8UnormSrgb;
}

// The factors One and OneMinusSrcAlpha match the premultiplied output of both shaders, so UI draws
// and layer compositing blend the same way.
WGPUBlendState premultiplied_blend() {
    WGPUBlendState blend = WGPU_BLEND_STATE_INIT;
    blend.color = {.operation = WGPUBlendOperation_Add,
                   .srcFactor = WGPUBlendFactor_One,
                   .dstFactor = WGPUBlendFactor_OneMinusSrcAlpha};
    blend.alpha = blend.color;
    return blend;
}

// Mirrors the WGSL `Uniforms` struct: a vec2f and two u32 values, 16 bytes in all.
struct UniformRecord {
    float viewport[2];
    std::uint32_t srgb_target;
    std::uint32_t padding;
};

}  // namespace

// When no validator is given, the renderer points at its own `device_validator_`.
Renderer::Renderer(const gpu::GpuContext& context, WGPUTextureFormat format, gpu::WgslValidator* validator)
    : context_(context),
      format_(format),
      belt_(context),
      device_validator_(context),
      validator_(validator ? validator : &device_validator_) {}
Renderer::~Renderer() = default;

// The pipelines are built before the renderer is returned. A failure there is returned as the
// error instead of a renderer.
Result<std::unique_ptr<Renderer>, std::string> Renderer::create(const gpu::GpuContext& context,
                                                                WGPUTextureFormat format,
                                                                gpu::WgslValidator* validator) {
    std::unique_ptr<Renderer> renderer(new Renderer(context, format, validator));
    GF_CHECK(renderer->build_pipelines());
    return renderer;
}

Result<Ok, std::string> Renderer::build_pipelines() {
    WGPUDevice device = context_.device.get();
    GF_TRY(ui_module, gpu::compile_wgsl(context_, kUiShader, "UI Shader"));
    GF_TRY(composite_module, gpu::compile_wgsl(context_, kCompositeShader, "UI Composite Shader"));

    // These offsets must match `Vertex`: the position as two floats at 0, the packed colour as
    // four unorm bytes at 8, uv at 12 and the paint as a u32 at 20.
    WGPUVertexAttribute attributes[4] = {
        {.nextInChain = nullptr, .format = WGPUVertexFormat_Float32x2, .offset = 0, .shaderLocation = 0},
        {.nextInChain = nullptr, .format = WGPUVertexFormat_Unorm8x4, .offset = 8, .shaderLocation = 1},
        {.nextInChain = nullptr, .format = WGPUVertexFormat_Float32x2, .offset = 12, .shaderLocation = 2},
        {.nextInChain = nullptr, .format = WGPUVertexFormat_Uint32, .offset = 20, .shaderLocation = 3},
    };
    WGPUVertexBufferLayout layout = WGPU_VERTEX_BUFFER_LAYOUT_INIT;
    layout.stepMode = WGPUVertexStepMode_Vertex;
    layout.arrayStride = sizeof(Vertex);
    layout.attributeCount = 4;
    layout.attributes = attributes;

    WGPUBlendState blend = premultiplied_blend();
    WGPUColorTargetState target = WGPU_COLOR_TARGET_STATE_INIT;
    target.format = format_;
    target.blend = &blend;
    WGPUFragmentState fragment = WGPU_FRAGMENT_STATE_INIT;
    fragment.module = ui_module.get();
    fragment.entryPoint = gpu::string_view("fs_main");
    fragment.targetCount = 1;
    fragment.targets = &target;

    WGPURenderPipelineDescriptor descriptor = WGPU_RENDER_PIPELINE_DESCRIPTOR_INIT;
    descriptor.label = gpu::string_view("UI Render Pipeline");
    descriptor.vertex.module = ui_module.get();
    descriptor.vertex.entryPoint = gpu::string_view("vs_main");
    descriptor.vertex.bufferCount = 1;
    descriptor.vertex.buffers = &layout;
    descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    // With culling off, triangles of either winding are drawn.
    descriptor.primitive.cullMode = WGPUCullMode_None;
    descriptor.multisample.count = kSamples;
    descriptor.fragment = &fragment;
    ui_pipeline_ = gpu::RenderPipeline::acquire(wgpuDeviceCreateRenderPipeline(device, &descriptor));
    if (!ui_pipeline_)
        return Err(std::string("could not create the UI render pipeline"));

    // The composite pipeline reuses the descriptor, keeping the blend and the target format. It
    // has no vertex buffer, because its shader makes a full-screen triangle from the vertex index,
    // and it uses one sample because it draws onto the single-sampled target.
    fragment.module = composite_module.get();
    descriptor.label = gpu::string_view("UI Composite Render Pipeline");
    descriptor.vertex.module = composite_module.get();
    descriptor.vertex.bufferCount = 0;
    descriptor.vertex.buffers = nullptr;
    descriptor.multisample.count = 1;
    composite_pipeline_ = gpu::RenderPipeline::acquire(wgpuDeviceCreateRenderPipeline(device, &descriptor));
    if (!composite_pipeline_)
        return Err(std::string("could not create the UI composite pipeline"));

    WGPUBufferDescriptor uniforms = WGPU_BUFFER_DESCRIPTOR_INIT;
    uniforms.label = gpu::string_view("UI Uniform Buffer");
    uniforms.size = sizeof(UniformRecord);
    uniforms.usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
    uniforms_ = gpu::Buffer::acquire(wgpuDeviceCreateBuffer(device, &uniforms));
    // The gradient buffer gets an initial size, 4096 bytes, before any frame, so binding 2 exists
    // the first time the bind group is built.
    ensure_buffer(gradients_, gradient_capacity_, sizeof(GradientRecord), WGPUBufferUsage_Storage,
                  "UI Gradient Buffer");
    return Ok{};
}

// Buffers only grow. The size starts at the larger of the old capacity and 4096 and doubles until
// it fits; for example, 4096 with 10000 needed becomes 16384. A new buffer keeps none of the old
// contents and marks the bind group stale.
void Renderer::ensure_buffer(gpu::Buffer& buffer, std::uint64_t& capacity, std::uint64_t needed,
                             WGPUBufferUsage usage, const char* label) {
    if (buffer && capacity >= needed)
        return;
    std::uint64_t size = std::max<std::uint64_t>(capacity, 4096);
    while (size < needed)
        size *= 2;
    WGPUBufferDescriptor descriptor = WGPU_BUFFER_DESCRIPTOR_INIT;
    descriptor.label = gpu::string_view(label);
    descriptor.size = size;
    descriptor.usage = usage | WGPUBufferUsage_CopyDst;
    buffer = gpu::Buffer::acquire(wgpuDeviceCreateBuffer(context_.device.get(), &descriptor));
    capacity = size;
    bind_group_stale_ = true;
}

Result<Ok, std::string> Renderer::ensure_targets(std::uint32_t width, std::uint32_t height) {
    // The textures are recreated only on the first call or when the frame size changes. Zero sizes
    // are raised to one texel.
    if (width == target_width_ && height == target_height_ && multisampled_)
        return Ok{};
    WGPUDevice device = context_.device.get();
    WGPUTextureDescriptor descriptor = WGPU_TEXTURE_DESCRIPTOR_INIT;
    descriptor.label = gpu::string_view("UI Multisampled Target");
    descriptor.size = {std::max(width, 1u), std::max(height, 1u), 1};
    descriptor.format = format_;
    descriptor.sampleCount = kSamples;
    descriptor.usage = WGPUTextureUsage_RenderAttachment;
    multisampled_ = gpu::Texture::acquire(wgpuDeviceCreateTexture(device, &descriptor));
    if (!multisampled_)
        return Err(std::string("could not create the UI multisampled target"));
    multisampled_view_ = gpu::TextureView::acquire(wgpuTextureCreateView(multisampled_.get(), nullptr));

    descriptor.label = gpu::string_view("UI Layer Texture");
    descriptor.sampleCount = 1;
    descriptor.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding;
    layer_ = gpu::Texture::acquire(wgpuDeviceCreateTexture(device, &descriptor));
    if (!layer_)
        return Err(std::string("could not create the UI layer texture"));
    layer_view_ = gpu::TextureView::acquire(wgpuTextureCreateView(layer_.get(), nullptr));

    // The composite bind group refers to the layer view, so it is rebuilt together with the layer
    // texture.
    WGPUBindGroupEntry entry = WGPU_BIND_GROUP_ENTRY_INIT;
    entry.binding = 0;
    entry.textureView = layer_view_.get();
    auto layout =
        gpu::BindGroupLayout::acquire(wgpuRenderPipelineGetBindGroupLayout(composite_pipeline_.get(), 0));
    WGPUBindGroupDescriptor group = WGPU_BIND_GROUP_DESCRIPTOR_INIT;
    group.label = gpu::string_view("UI Composite Bind Group");
    group.layout = layout.get();
    group.entryCount = 1;
    group.entries = &entry;
    layer_bind_group_ = gpu::BindGroup::acquire(wgpuDeviceCreateBindGroup(device, &group));
    target_width_ = width;
    target_height_ = height;
    return Ok{};
}

void Renderer::upload_atlas(text::GlyphAtlas& atlas) {
    // A missing texture or a new atlas generation means the texture is recreated and the whole
    // atlas uploaded. The pending dirty rows are taken and thrown away, since the full upload
    // covers them. R8 texels are one byte, so a row is `width` bytes.
    if (!atlas_ || atlas.generation() != atlas_generation_) {
        WGPUTextureDescriptor descriptor = WGPU_TEXTURE_DESCRIPTOR_INIT;
        descriptor.label = gpu::string_view("UI Glyph Atlas");
        descriptor.size = {atlas.width(), atlas.height(), 1};
        descriptor.format = WGPUTextureFormat_R8Unorm;
        descriptor.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst;
        atlas_ = gpu::Texture::acquire(wgpuDeviceCreateTexture(context_.device.get(), &descriptor));
        atlas_view_ = gpu::TextureView::acquire(wgpuTextureCreateView(atlas_.get(), nullptr));
        atlas_generation_ = atlas.generation();
        bind_group_stale_ = true;
        atlas.take_dirty_rows();
        text::DirtyRows all{0, atlas.height()};
        WGPUTexelCopyTextureInfo destination{
            .texture = atlas_.get(), .mipLevel = 0, .origin = {0, 0, 0}, .aspect = WGPUTextureAspect_All};
        WGPUTexelCopyBufferLayout layout{
            .offset = 0, .bytesPerRow = atlas.width(), .rowsPerImage = all.count};
        WGPUExtent3D size{atlas.width(), all.count, 1};
        wgpuQueueWriteTexture(context_.queue.get(), &destination, atlas.pixels().data(),
                              atlas.pixels().size(), &layout, &size);
        return;
    }
    // Otherwise only the band of dirty rows is copied, starting `first * width` bytes into the
    // pixels.
    text::DirtyRows rows = atlas.take_dirty_rows();
    if (rows.count == 0)
        return;
    WGPUTexelCopyTextureInfo destination{.texture = atlas_.get(),
                                         .mipLevel = 0,
                                         .origin = {0, rows.first, 0},
                                         .aspect = WGPUTextureAspect_All};
    WGPUTexelCopyBufferLayout layout{.offset = 0, .bytesPerRow = atlas.width(), .rowsPerImage = rows.count};
    WGPUExtent3D size{atlas.width(), rows.count, 1};
    const std::uint8_t* data = atlas.pixels().data() + static_cast<std::size_t>(rows.first) * atlas.width();
    wgpuQueueWriteTexture(context_.queue.get(), &destination, data,
                          static_cast<std::size_t>(rows.count) * atlas.width(), &layout, &size);
}

// Rebuilt only when a buffer or the atlas texture has changed. Binding 2 covers the whole gradient
// buffer capacity.
void Renderer::refresh_bind_group() {
    if (!bind_group_stale_)
        return;
    WGPUBindGroupEntry entries[3] = {WGPU_BIND_GROUP_ENTRY_INIT, WGPU_BIND_GROUP_ENTRY_INIT,
                                     WGPU_BIND_GROUP_ENTRY_INIT};
    entries[0].binding = 0;
    entries[0].buffer = uniforms_.get();
    entries[0].size = sizeof(UniformRecord);
    entries[1].binding = 1;
    entries[1].textureView = atlas_view_.get();
    entries[2].binding = 2;
    entries[2].buffer = gradients_.get();
    entries[2].size = gradient_capacity_;
    auto layout = gpu::BindGroupLayout::acquire(wgpuRenderPipelineGetBindGroupLayout(ui_pipeline_.get(), 0));
    WGPUBindGroupDescriptor descriptor = WGPU_BIND_GROUP_DESCRIPTOR_INIT;
    descriptor.label = gpu::string_view("UI Bind Group");
    descriptor.layout = layout.get();
    descriptor.entryCount = 3;
    descriptor.entries = entries;
    bind_group_ = gpu::BindGroup::acquire(wgpuDeviceCreateBindGroup(context_.device.get(), &descriptor));
    bind_group_stale_ = false;
}

// The steps must run in this order. Targets come first. Primitives prepare before the uploads.
// Buffers are grown before the copy into them. The atlas is uploaded before `end_frame`. The bind
// group is built last, because growing a buffer and recreating the atlas both mark it stale.
Result<Ok, std::string> Renderer::prepare(DrawList& list, text::GlyphAtlas& atlas) {
    const Viewport& viewport = list.viewport();
    GF_CHECK(ensure_targets(viewport.physical_width, viewport.physical_height));

    PrepareContext prepare_context{context_.device, context_.queue, format_, context_, *validator_};
    list.layers();  // closes the open geometry run
    for (PrimitiveCommand& command : list.primitives()) {
        command.primitive->prepare(prepare_context, storage_, command.bounds, viewport);
    }

    WGPUQueue queue = context_.queue.get();
    const auto& vertices = list.vertices();
    const auto& indices = list.indices();
    const auto& gradients = list.gradients();
    ensure_buffer(vertices_, vertex_capacity_, vertices.size() * sizeof(Vertex), WGPUBufferUsage_Vertex,
                  "UI Vertex Buffer");
    ensure_buffer(indices_, index_capacity_, indices.size() * sizeof(std::uint32_t), WGPUBufferUsage_Index,
                  "UI Index Buffer");
    // At least one record is reserved so the storage binding is never empty.
    ensure_buffer(gradients_, gradient_capacity_,
                  std::max<std::size_t>(gradients.size(), 1) * sizeof(GradientRecord),
                  WGPUBufferUsage_Storage, "UI Gradient Buffer");
    const StagingBelt::Upload uploads[] = {
        {vertices_.get(), vertices.data(), vertices.size() * sizeof(Vertex)},
        {indices_.get(), indices.data(), indices.size() * sizeof(std::uint32_t)},
        {gradients_.get(), gradients.data(), gradients.size() * sizeof(GradientRecord)},
    };
    auto encoder =
        gpu::CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder(context_.device.get(), nullptr));
    belt_.upload(encoder.get(), uploads);
    auto commands = gpu::CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer raw = commands.get();
    // The upload is submitted in its own command buffer, ahead of the frame's, so the data is in
    // place before any draw reads it.
    wgpuQueueSubmit(queue, 1, &raw);
    belt_.recall();
    // The viewport is the physical size, matching the physical-pixel vertices the painter writes.
    UniformRecord record{
        {static_cast<float>(viewport.physical_width), static_cast<float>(viewport.physical_height)},
        is_srgb(format_) ? 1u : 0u,
        0};
    wgpuQueueWriteBuffer(queue, uniforms_.get(), 0, &record, sizeof(record));
    upload_atlas(atlas);
    // Every glyph of this frame is in the list by now; from the next frame on they may be freed.
    atlas.end_frame();
    refresh_bind_group();
    return Ok{};
}

void Renderer::draw_geometry(WGPURenderPassEncoder pass, const DrawList& list, const DrawList::Layer& layer) {
    wgpuRenderPassEncoderSetPipeline(pass, ui_pipeline_.get());
    wgpuRenderPassEncoderSetBindGroup(pass, 0, bind_group_.get(), 0, nullptr);
    // Whole buffers are bound and each command draws its index range with base vertex 0, so
    // indices address the list's vertex array directly.
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, vertices_.get(), 0, vertex_capacity_);
    wgpuRenderPassEncoderSetIndexBuffer(pass, indices_.get(), WGPUIndexFormat_Uint32, 0, index_capacity_);
    for (std::uint32_t c = layer.first_command; c < layer.first_command + layer.command_count; ++c) {
        const GeometryCommand& command = list.geometry()[c];
        // Commands whose clip has zero area are skipped instead of being given an empty scissor.
        if (command.clip.width == 0 || command.clip.height == 0)
            continue;
        wgpuRenderPassEncoderSetScissorRect(pass, command.clip.x, command.clip.y, command.clip.width,
                                            command.clip.height);
        wgpuRenderPassEncoderDrawIndexed(pass, command.index_count, 1, command.first_index, 0, 0);
    }
}

void Renderer::record(WGPUCommandEncoder encoder, DrawList& list, WGPUTextureView target, WGPUColor clear) {
    const auto& layers = list.layers();
    auto begin = [&](WGPUTextureView view, WGPUTextureView resolve, WGPULoadOp load, WGPUColor colour,
                     const char* label) {
        WGPURenderPassColorAttachment attachment = WGPU_RENDER_PASS_COLOR_ATTACHMENT_INIT;
        attachment.view = view;
        attachment.resolveTarget = resolve;
        attachment.loadOp = load;
        // After a resolve, the multisampled contents are discarded; a pass without a resolve
        // stores into the target.
        attachment.storeOp = resolve != nullptr ? WGPUStoreOp_Discard : WGPUStoreOp_Store;
        attachment.clearValue = colour;
        WGPURenderPassDescriptor descriptor = WGPU_RENDER_PASS_DESCRIPTOR_INIT;
        descriptor.label = gpu::string_view(label);
        descriptor.colorAttachmentCount = 1;
        descriptor.colorAttachments = &attachment;
        return gpu::RenderPassEncoder::acquire(wgpuCommandEncoderBeginRenderPass(encoder, &descriptor));
    };

    bool target_drawn = false;
    for (const DrawList::Layer& layer : layers) {
        if (layer.is_primitive) {
            // Before the first primitive, the target is cleared in an empty pass, so the
            // primitive's own passes draw over the clear colour.
            if (!target_drawn) {
                auto pass = begin(target, nullptr, WGPULoadOp_Clear, clear, "UI Clear Pass");
                wgpuRenderPassEncoderEnd(pass.get());
                target_drawn = true;
            }
            for (std::uint32_t p = layer.first_command; p < layer.first_command + layer.command_count; ++p) {
                PrimitiveCommand& command = list.primitives()[p];
                if (command.clip.width == 0 || command.clip.height == 0)
                    continue;
                command.primitive->render(encoder, storage_, target, command.clip);
            }
            continue;
        }
        // A resolve overwrites the target, so it is only used when nothing has been drawn yet,
        // with the clear colour as background.
        if (!target_drawn) {
            // Nothing lies below: the layer resolves straight into the frame.
            auto pass = begin(multisampled_view_.get(), target, WGPULoadOp_Clear, clear, "UI Render Pass");
            draw_geometry(pass.get(), list, layer);
            wgpuRenderPassEncoderEnd(pass.get());
            target_drawn = true;
            continue;
        }
        {
            // Later geometry layers are cleared to transparent and resolved into the layer
            // texture. The full-screen composite then blends that texture over what the target
            // already holds.
            auto pass = begin(multisampled_view_.get(), layer_view_.get(), WGPULoadOp_Clear, {0, 0, 0, 0},
                              "UI Layer Render Pass");
            draw_geometry(pass.get(), list, layer);
            wgpuRenderPassEncoderEnd(pass.get());
        }
        auto pass = begin(target, nullptr, WGPULoadOp_Load, {}, "UI Composite Pass");
        wgpuRenderPassEncoderSetPipeline(pass.get(), composite_pipeline_.get());
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, layer_bind_group_.get(), 0, nullptr);
        wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
        wgpuRenderPassEncoderEnd(pass.get());
    }
    // A list with no layers still gets the target cleared.
    if (!target_drawn) {
        auto pass = begin(target, nullptr, WGPULoadOp_Clear, clear, "UI Clear Pass");
        wgpuRenderPassEncoderEnd(pass.get());
    }
}

// If `prepare` fails, the error is returned and nothing is recorded. Otherwise the frame is
// recorded into one encoder and submitted.
Result<Ok, std::string> Renderer::render(DrawList& list, text::GlyphAtlas& atlas, WGPUTextureView target,
                                         WGPUColor clear) {
    GF_CHECK(prepare(list, atlas));
    auto encoder =
        gpu::CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder(context_.device.get(), nullptr));
    record(encoder.get(), list, target, clear);
    auto commands = gpu::CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(context_.queue.get(), 1, &raw);
    return Ok{};
}

}  // namespace gf::ui
