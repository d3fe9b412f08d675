// Renders every embedded model into one picture, a grid of cells seen slightly from the front, so that
// people can look at the game's models without starting the game. Vertex colours are shown as stored
// (the node models' channel masks included); models without colours are grey.
//
//   gf_model_contact_sheet [output.png]
#include "model/embedded_models.h"
#include "model/loaders.h"
#include "model/model_buffers.h"
#include "platform/gpu/readback.h"
#include "platform/gpu/wgsl.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace gf;

// One vertex as the sheet's shader reads it: three float triples at byte offsets 0, 12 and 24,
// matching the attribute table and stride set up in main.
struct SheetVertex {
    std::array<float, 3> position;
    std::array<float, 3> normal;
    std::array<float, 3> colour;
};

// A model converted for the sheet; its name goes to the GPU buffers and into error text.
struct Entry {
    std::string name;
    std::vector<SheetVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Positions arrive already in clip space, so the vertex stage passes them through; the fragment
// stage mixes a fixed directional light, a term for normals facing +z and an ambient 0.12, then
// raises the result to 1/2.2 because the colour target is plain RGBA8Unorm.
constexpr std::string_view kShader = R"(
struct Out { @builtin(position) position: vec4f, @location(0) normal: vec3f, @location(1) colour: vec3f }
@vertex fn vs_main(@location(0) p: vec3f, @location(1) n: vec3f, @location(2) c: vec3f) -> Out {
    return Out(vec4f(p, 1.0), n, c);
}
@fragment fn fs_main(in: Out) -> @location(0) vec4f {
    let n = normalize(in.normal);
    let light = max(dot(n, normalize(vec3f(0.4, 0.6, 0.7))), 0.0) * 0.8 + max(n.z, 0.0) * 0.25 + 0.12;
    return vec4f(pow(in.colour * light, vec3f(1.0 / 2.2)), 1.0);
}
)";

// A model point seen from the front and a little above: plane models lie flat, the character stands.
std::array<float, 3> view(std::array<float, 3> p, bool standing) {
    if (standing)
        return p;
    const float tilt = 0.5f;
    // The model's y is taken as height and its negated z as the screen's up axis, then both are
    // turned by the tilt of 0.5 radians about x; the last component becomes depth.
    float x = p[0], y = -p[2], h = p[1];
    return {x, y * std::cos(tilt) + h * std::sin(tilt), h * std::cos(tilt) - y * std::sin(tilt)};
}

// Loads one embedded model with the given loader, V being deduced from the loader's vertex type,
// and rewrites every vertex into SheetVertex, placed by view().
template <typename V>
Entry entry(std::string_view name, Result<model::LoadedMesh<V>, std::string> (*load)(model::ModelBytes),
            bool standing = false) {
    Entry e{std::string(name), {}, {}};
    auto mesh = load(model::embedded_model(name));
    // A failed load goes to model::stop with the model's name prefixed to the loader's message.
    if (!mesh)
        model::stop(std::string(name) + ": " + mesh.error());
    for (const auto& v : mesh->vertices) {
        SheetVertex s{};
        // Planar vertices carry only two coordinates: they are laid on the ground plane with an
        // upward normal and drawn green.
        if constexpr (std::is_same_v<V, model::PlanarVertex>) {
            s.position = view({v.position[0], 0, -v.position[1]}, standing);
            s.normal = view({0, 1, 0}, standing);
            s.colour = {0.2f, 0.9f, 0.35f};
        } else {
            s.position = view(v.position, standing);
            s.normal = view(v.normal, standing);
            // The requires-expression picks vertex colour only for vertex types that have a colour
            // member, dropping any fourth channel; the rest get grey.
            if constexpr (requires { v.colour; }) {
                s.colour = {v.colour[0], v.colour[1], v.colour[2]};
            } else {
                s.colour = {0.55f, 0.55f, 0.6f};
            }
        }
        e.vertices.push_back(s);
    }
    // Vertices keep their order one for one, so the loader's indices are reused unchanged.
    e.indices = mesh->indices;
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    // The first argument names the PNG; without one, the path comes from the
    // GF_CONTACT_SHEET_DEFAULT macro.
    std::string output = argc > 1 ? argv[1] : GF_CONTACT_SHEET_DEFAULT;
    std::vector<Entry> entries;
    // Only the character is passed standing = true; every other model is tilted by view().
    entries.push_back(entry(model::kRodedad, model::load_mesh_skinned, true));
    entries.push_back(entry(model::kNodeBase, model::load_mesh_colour));
    entries.push_back(entry(model::kNodePreviewTray, model::load_mesh_morph));
    for (auto symbol : model::kSymbols)
        entries.push_back(entry(symbol, model::load_mesh_colour));
    for (auto name : {model::kShell, model::kInnerBitz, model::kWiresSmall, model::kBlinkenlighten,
                      model::kScreen, model::kMessageBox}) {
        entries.push_back(entry(name, model::load_mesh_normals));
    }
    entries.push_back(entry(model::kBegin, model::load_mesh_positions));
    for (auto name : {model::kScreenBoard, model::kStartButton, model::kStopButton, model::kResetButton}) {
        entries.push_back(entry(name, model::load_mesh_colour));
    }
    for (auto name : {model::kTape, model::kTapeStart, model::kTapeStop}) {
        entries.push_back(entry(name, model::load_mesh_uv_colour));
    }

    // Without a GPU context the tool prints the reason and exits with status 1 before drawing
    // anything.
    auto context = gpu::create_context({});
    if (!context) {
        std::fprintf(stderr, "no GPU: %s\n", context.error().c_str());
        return 1;
    }
    gpu::GpuContext& gpu = **context;
    const std::uint32_t cell = 256, columns = 6;
    // Rows round up so a partly filled last row still gets space: 20 entries, for example, give
    // (20 + 5) / 6 = 4 rows.
    const std::uint32_t rows = (static_cast<std::uint32_t>(entries.size()) + columns - 1) / columns;
    // Four samples with depth; the pass draws into the multisampled view and resolves into the
    // colour texture that is read back.
    auto target = gpu::create_offscreen_target(gpu, {.width = cell * columns,
                                                     .height = cell * rows,
                                                     .sample_count = 4,
                                                     .depth = true,
                                                     .label = "Contact Sheet"});
    if (!target)
        model::stop(target.error());
    auto module = gpu::compile_wgsl(gpu, kShader, "Contact Sheet Shader");
    if (!module)
        model::stop(module.error());

    // Locations 0, 1 and 2 with offsets 0, 12 and 24 must stay in step with SheetVertex and the
    // inputs of vs_main.
    WGPUVertexAttribute attributes[] = {{nullptr, WGPUVertexFormat_Float32x3, 0, 0},
                                        {nullptr, WGPUVertexFormat_Float32x3, 12, 1},
                                        {nullptr, WGPUVertexFormat_Float32x3, 24, 2}};
    WGPUVertexBufferLayout layout = WGPU_VERTEX_BUFFER_LAYOUT_INIT;
    layout.stepMode = WGPUVertexStepMode_Vertex;
    layout.arrayStride = sizeof(SheetVertex);
    layout.attributeCount = 3;
    layout.attributes = attributes;
    WGPUColorTargetState colour_target = WGPU_COLOR_TARGET_STATE_INIT;
    colour_target.format = WGPUTextureFormat_RGBA8Unorm;
    WGPUFragmentState fragment = WGPU_FRAGMENT_STATE_INIT;
    fragment.module = module->get();
    fragment.entryPoint = gpu::string_view("fs_main");
    fragment.targetCount = 1;
    fragment.targets = &colour_target;
    WGPUDepthStencilState depth = WGPU_DEPTH_STENCIL_STATE_INIT;
    depth.format = WGPUTextureFormat_Depth24PlusStencil8;
    depth.depthWriteEnabled = WGPUOptionalBool_True;
    // Depth runs reversed: the pass clears to 0 and Greater keeps the fragment with the larger
    // depth, so points with a larger view() depth end up in front.
    depth.depthCompare = WGPUCompareFunction_Greater;
    WGPURenderPipelineDescriptor descriptor = WGPU_RENDER_PIPELINE_DESCRIPTOR_INIT;
    descriptor.label = gpu::string_view("Contact Sheet Pipeline");
    descriptor.vertex.module = module->get();
    descriptor.vertex.entryPoint = gpu::string_view("vs_main");
    descriptor.vertex.bufferCount = 1;
    descriptor.vertex.buffers = &layout;
    descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    descriptor.depthStencil = &depth;
    descriptor.multisample.count = 4;
    descriptor.fragment = &fragment;
    auto pipeline =
        gpu::RenderPipeline::acquire(wgpuDeviceCreateRenderPipeline(gpu.device.get(), &descriptor));

    // Each model is fitted into its cell: x and y scaled together, depth into 0.1 .. 0.9.
    std::vector<model::ModelBuffers> models;
    for (auto& e : entries) {
        std::array<float, 3> lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const auto& v : e.vertices) {
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], v.position[i]);
                hi[i] = std::max(hi[i], v.position[i]);
            }
        }
        // Both axes share the larger half-extent, keeping proportions: a model 6 wide and 2 tall
        // has extent 3 and fit 0.85 / 3, spanning -0.85 .. 0.85 across and about ±0.28 up.
        float extent = std::max(hi[0] - lo[0], hi[1] - lo[1]) / 2;
        // A model whose x and y span nothing, such as a single point, keeps scale 1 instead of
        // dividing by zero.
        float fit = extent > 0 ? 0.85f / extent : 1.0f;
        // The floor keeps a flat model from dividing by zero; all its vertices then land at depth
        // 0.1.
        float depth_range = std::max(hi[2] - lo[2], 1e-6f);
        for (auto& v : e.vertices) {
            // Centring and scaling put the model straight into clip space, since the shader
            // applies no transform; the viewport then maps -1 .. 1 onto the model's cell.
            v.position = {(v.position[0] - (lo[0] + hi[0]) / 2) * fit,
                          (v.position[1] - (lo[1] + hi[1]) / 2) * fit,
                          0.1f + 0.8f * (v.position[2] - lo[2]) / depth_range};
        }
        models.push_back(model::ModelBuffers::create_from_bytes(
            gpu.device, e.name, std::as_bytes(std::span(e.vertices)), e.indices));
    }

    auto encoder = gpu::CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder(gpu.device.get(), nullptr));
    WGPURenderPassColorAttachment colour = WGPU_RENDER_PASS_COLOR_ATTACHMENT_INIT;
    colour.view = target->multisampled_view.get();
    colour.resolveTarget = target->colour_view.get();
    colour.loadOp = WGPULoadOp_Clear;
    // Only the resolved colour is needed, so the multisampled colour and the depth and stencil
    // contents are discarded at the end of the pass.
    colour.storeOp = WGPUStoreOp_Discard;
    colour.clearValue = {0.02, 0.02, 0.03, 1};
    WGPURenderPassDepthStencilAttachment depth_attachment = WGPU_RENDER_PASS_DEPTH_STENCIL_ATTACHMENT_INIT;
    depth_attachment.view = target->depth_view.get();
    depth_attachment.depthLoadOp = WGPULoadOp_Clear;
    depth_attachment.depthStoreOp = WGPUStoreOp_Discard;
    depth_attachment.depthClearValue = 0.0f;
    depth_attachment.stencilLoadOp = WGPULoadOp_Clear;
    depth_attachment.stencilStoreOp = WGPUStoreOp_Discard;
    WGPURenderPassDescriptor pass_descriptor = WGPU_RENDER_PASS_DESCRIPTOR_INIT;
    pass_descriptor.colorAttachmentCount = 1;
    pass_descriptor.colorAttachments = &colour;
    pass_descriptor.depthStencilAttachment = &depth_attachment;
    auto pass =
        gpu::RenderPassEncoder::acquire(wgpuCommandEncoderBeginRenderPass(encoder.get(), &pass_descriptor));
    wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline.get());
    for (std::size_t i = 0; i < models.size(); ++i) {
        // Cells fill row by row: entry 7 goes to column 1 of row 1, at pixel 256, 256.
        auto x = static_cast<float>(i % columns * cell), y = static_cast<float>(i / columns * cell);
        wgpuRenderPassEncoderSetViewport(pass.get(), x, y, static_cast<float>(cell), static_cast<float>(cell),
                                         0, 1);
        model::ModelBuffers::draw(pass.get(), models[i], model::InstanceSource::once());
    }
    wgpuRenderPassEncoderEnd(pass.get());
    auto commands = gpu::CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(gpu.queue.get(), 1, &raw);
    auto image = gpu::read_texture(gpu, target->colour, cell * columns, cell * rows);
    if (!image)
        model::stop(image.error());
    // stbi_write_png returns 0 on failure; the row stride passed is width * 4 bytes, matching four
    // channels.
    if (stbi_write_png(output.c_str(), static_cast<int>(image->width), static_cast<int>(image->height), 4,
                       image->pixels.data(), static_cast<int>(image->width * 4)) == 0) {
        std::fprintf(stderr, "could not write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s: %zu models\n", output.c_str(), models.size());
    return 0;
}
