// The loading pass and the implied-layout helpers on lavapipe: a second pass over a multisampled
// target keeps the first pass's colour and depth, and a compute pass and a render pass share a storage
// buffer through bind groups made on each pipeline's own implied layout.
#include "platform/gpu/bind_group.h"
#include "platform/gpu/buffer.h"
#include "platform/gpu/implied_layout.h"
#include "platform/gpu/loading_pass.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/readback.h"
#include "platform/gpu/render_pass.h"
#include "platform/gpu/validated_gpu_test.h"

#include <array>
#include <string>

namespace gf {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
constexpr std::uint32_t kSide = 8;

// A rectangle from clip x0 to x1 over the whole height, at `depth`, in one flat colour.
std::string flat_rectangle(float x0, float x1, float depth, const char* colour) {
    return "@vertex fn vs_main(@builtin(vertex_index) v: u32) -> @builtin(position) vec4<f32> {\n"
           "    let corner = vec2<f32>(f32(v & 1u), f32(v >> 1u));\n"
           "    return vec4<f32>(mix(" +
           std::to_string(x0) + ", " + std::to_string(x1) + ", corner.x), 2.0 * corner.y - 1.0, " +
           std::to_string(depth) +
           ", 1.0);\n"
           "}\n"
           "@fragment fn fs_main() -> @location(0) vec4<f32> {\n"
           "    return " +
           colour + ";\n}\n";
}

class PassHelpersTest : public test::ValidatedGpuTest {
  protected:
    gpu::RenderPipeline rectangle(std::string_view label, const std::string& wgsl, std::uint32_t samples) {
        auto module = gpu::create_shader_module(gpu().device, label, wgsl);
        return gpu::create_render_pipeline(gpu().device,
                                           {.label = label,
                                            .vertex = {module.get()},
                                            .fragment = {module.get()},
                                            .target = {.format = WGPUTextureFormat_RGBA8Unorm},
                                            .topology = WGPUPrimitiveTopology_TriangleStrip,
                                            .samples = samples,
                                            .depth_stencil = gpu::DepthStencil{.depth_write = true}});
    }
};

TEST_F(PassHelpersTest, ALoadingPassKeepsTheFirstPassColourAndDepth) {
    auto target = gpu::create_offscreen_target(
        gpu(), {.width = kSide, .height = kSide, .sample_count = 4, .depth = true});
    ASSERT_TRUE(target) << target.error();
    // The first pass clears to red and depth 0, then draws the left half green at depth 0.5.
    auto near_left =
        rectangle("Test Near Left", flat_rectangle(-1.0f, 0.0f, 0.5f, "vec4<f32>(0.0, 1.0, 0.0, 1.0)"), 4);
    // The second draws blue at depth 0.25 over the left three quarters: with the reversed depth test
    // (greater wins) it is hidden wherever the first pass left 0.5 and shows where the cleared 0 remains.
    // The right quarter is drawn by neither pass after the clear: there the first pass's colour is kept.
    auto far_left_three_quarters = rectangle(
        "Test Far Three Quarters", flat_rectangle(-1.0f, 0.5f, 0.25f, "vec4<f32>(0.0, 0.0, 1.0, 1.0)"), 4);
    gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) {
        {
            auto pass = gpu::RenderPass::begin(
                encoder, {.label = "Test First Pass",
                          .colour = {.view = target->multisampled_view.get(),
                                     .resolve_target = target->colour_view.get(),
                                     .clear = WGPUColor{1.0, 0.0, 0.0, 1.0}},
                          .depth = gpu::DepthAttachment{.view = target->depth_view.get()}});
            wgpuRenderPassEncoderSetPipeline(pass.get(), near_left.get());
            wgpuRenderPassEncoderDraw(pass.get(), 4, 1, 0, 0);
        }
        auto pass = gpu::LoadingPass::begin(encoder, "Test Loading Pass",
                                            {.colour = target->multisampled_view.get(),
                                             .resolve_target = target->colour_view.get(),
                                             .depth_stencil = target->depth_view.get()});
        wgpuRenderPassEncoderSetPipeline(pass.get(), far_left_three_quarters.get());
        wgpuRenderPassEncoderDraw(pass.get(), 4, 1, 0, 0);
    });
    auto image = gpu::read_texture(gpu(), target->colour, kSide, kSide);
    ASSERT_TRUE(image) << image.error();
    // Columns 0-3: the green of the first pass, in front of the blue; 4-5: the blue over the cleared
    // depth; 6-7: the red the first pass cleared to.
    const Pixel green{0, 255, 0, 255}, blue{0, 0, 255, 255}, red{255, 0, 0, 255};
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const Pixel expected = x < 4 ? green : x < 6 ? blue : red;
            EXPECT_EQ(image->at(x, y), expected) << x << "," << y;
        }
    }
}

// The compute stage writes one colour, taken from the uniform record, into the storage buffer; the
// render stage reads it back from there and fills the target with it.
constexpr std::string_view kComputeColour = R"(
struct Record { colour: vec4<f32> }
@group(0) @binding(0) var<uniform> record: Record;
@group(0) @binding(1) var<storage, read_write> colours: array<vec4<f32>>;

@compute @workgroup_size(1)
fn write_colour() {
    colours[0] = record.colour.bgra;
}
)";

constexpr std::string_view kDrawColour = R"(
struct Record { colour: vec4<f32> }
@group(0) @binding(0) var<uniform> record: Record;
@group(0) @binding(1) var<storage, read> colours: array<vec4<f32>>;

@vertex fn vs_main(@builtin(vertex_index) v: u32) -> @builtin(position) vec4<f32> {
    let corner = vec2<f32>(f32(v & 1u), f32(v >> 1u));
    return vec4<f32>(2.0 * corner - 1.0, 0.0, 1.0);
}
// The uniform's alpha scales the stored colour, so the render stage needs both bindings.
@fragment fn fs_main() -> @location(0) vec4<f32> {
    return vec4<f32>(colours[0].rgb, record.colour.a);
}
)";

TEST_F(PassHelpersTest, ComputeAndRenderShareABufferThroughTheirImpliedLayouts) {
    const std::array<float, 4> colour{0.0f, 0.2f, 1.0f, 1.0f};
    auto uniforms = gpu::create_buffer_with_data(gpu().device, "Test Record",
                                                 WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
                                                 std::as_bytes(std::span(colour)));
    auto storage = gpu::create_buffer(
        gpu().device, {.label = "Test Colours", .size = 16, .usage = WGPUBufferUsage_Storage});
    auto compute_module = gpu::create_shader_module(gpu().device, "Test Compute Colour", kComputeColour);
    auto compute =
        gpu::create_compute_pipeline(gpu().device, "Test Compute Pipeline", compute_module, "write_colour");
    ASSERT_TRUE(compute);
    auto draw_module = gpu::create_shader_module(gpu().device, "Test Draw Colour", kDrawColour);
    auto draw = gpu::create_render_pipeline(gpu().device, {.label = "Test Draw Pipeline",
                                                           .vertex = {draw_module.get()},
                                                           .fragment = {draw_module.get()},
                                                           .target = {.format = WGPUTextureFormat_RGBA8Unorm},
                                                           .topology = WGPUPrimitiveTopology_TriangleStrip});
    auto compute_group =
        gpu::create_bind_group(gpu().device, "Test Compute Group", compute, 0,
                               {gpu::bind::buffer(0, uniforms), gpu::bind::buffer(1, storage)});
    auto draw_group = gpu::create_bind_group(gpu().device, "Test Draw Group", draw, 0,
                                             {gpu::bind::buffer(0, uniforms), gpu::bind::buffer(1, storage)});
    auto target = gpu::create_offscreen_target(gpu(), {.width = kSide, .height = kSide});
    ASSERT_TRUE(target) << target.error();
    gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) {
        {
            WGPUComputePassDescriptor descriptor = WGPU_COMPUTE_PASS_DESCRIPTOR_INIT;
            auto pass =
                gpu::ComputePassEncoder::acquire(wgpuCommandEncoderBeginComputePass(encoder, &descriptor));
            wgpuComputePassEncoderSetPipeline(pass.get(), compute.get());
            wgpuComputePassEncoderSetBindGroup(pass.get(), 0, compute_group.get(), 0, nullptr);
            wgpuComputePassEncoderDispatchWorkgroups(pass.get(), 1, 1, 1);
            wgpuComputePassEncoderEnd(pass.get());
        }
        auto pass = gpu::RenderPass::begin(
            encoder, {.label = "Test Draw Pass",
                      .colour = {.view = target->colour_view.get(), .clear = gpu::kTransparent}});
        wgpuRenderPassEncoderSetPipeline(pass.get(), draw.get());
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, draw_group.get(), 0, nullptr);
        wgpuRenderPassEncoderDraw(pass.get(), 4, 1, 0, 0);
    });
    auto image = gpu::read_texture(gpu(), target->colour, kSide, kSide);
    ASSERT_TRUE(image) << image.error();
    // The record (0, 0.2, 1, 1) swizzled to (1, 0.2, 0, 1) by the compute stage: 0.2 · 255 = 51.
    const Pixel expected{255, 51, 0, 255};
    EXPECT_EQ(image->at(0, 0), expected);
    EXPECT_EQ(image->at(kSide - 1, kSide - 1), expected);
}

}  // namespace
}  // namespace gf
