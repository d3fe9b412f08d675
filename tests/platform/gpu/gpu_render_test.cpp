// Renders through the same path the game's scene layers use: 4x multisampled RGBA8 with a
// Depth24PlusStencil8 buffer cleared to 0 and compared Greater (reverse depth), resolved to a
// single-sample texture and read back.
#include "platform/gpu/readback.h"
#include "platform/gpu/wgsl.h"
#include "support/gpu_fixture.h"

namespace gf {
namespace {

// Three layers, one per instance: a full-screen triangle (blue, depth 0.5), the lower-left half of the
// target (green, depth 0.75, nearer), and a full-screen red triangle at depth 0.25 that lies behind
// both and must never show.
constexpr std::string_view kLayers = R"(
struct Out {
    @builtin(position) position: vec4f,
    @location(0) colour: vec4f,
}

@vertex fn vs_main(@builtin(vertex_index) v: u32, @builtin(instance_index) layer: u32) -> Out {
    var full = array(vec2f(-1.0, -1.0), vec2f(3.0, -1.0), vec2f(-1.0, 3.0));
    var half = array(vec2f(-1.0, 1.0), vec2f(-1.0, -1.0), vec2f(1.0, -1.0));
    var depths = array(0.5, 0.75, 0.25);
    var colours = array(vec4f(0.0, 0.0, 1.0, 1.0), vec4f(0.0, 1.0, 0.0, 1.0), vec4f(1.0, 0.0, 0.0, 1.0));
    var out: Out;
    let corner = select(full[v], half[v], layer == 1u);
    out.position = vec4f(corner, depths[layer], 1.0);
    out.colour = colours[layer];
    return out;
}

@fragment fn fs_main(in: Out) -> @location(0) vec4f {
    return in.colour;
}
)";

// Matches the target's width and height and bounds the readback loops.
constexpr std::uint32_t kSize = 16;

class GpuRenderTest : public test::GpuTest {
  protected:
    // The pipeline must match the target: RGBA8Unorm colour, Depth24PlusStencil8 depth and 4
    // samples. A mismatch would leave the pipeline invalid when set in the pass.
    gpu::RenderPipeline layer_pipeline() {
        auto module = gpu::compile_wgsl(gpu(), kLayers, "Test Layers Shader");
        // EXPECT rather than ASSERT, because the helper returns a value. The caller's ASSERT on
        // the pipeline stops the test instead.
        EXPECT_TRUE(module) << module.error();
        WGPUColorTargetState target = WGPU_COLOR_TARGET_STATE_INIT;
        target.format = WGPUTextureFormat_RGBA8Unorm;
        WGPUFragmentState fragment = WGPU_FRAGMENT_STATE_INIT;
        fragment.module = module->get();
        fragment.entryPoint = gpu::string_view("fs_main");
        fragment.targetCount = 1;
        fragment.targets = &target;
        WGPUDepthStencilState depth = WGPU_DEPTH_STENCIL_STATE_INIT;
        depth.format = WGPUTextureFormat_Depth24PlusStencil8;
        // Depth writes are on, so each layer's depth is what the next layer must beat.
        depth.depthWriteEnabled = WGPUOptionalBool_True;
        // Against a clear of 0, blue at 0.5 passes, green at 0.75 passes over blue, and red at
        // 0.25 fails everywhere.
        depth.depthCompare = WGPUCompareFunction_Greater;
        WGPURenderPipelineDescriptor descriptor = WGPU_RENDER_PIPELINE_DESCRIPTOR_INIT;
        descriptor.label = gpu::string_view("Test Layers Pipeline");
        descriptor.vertex.module = module->get();
        descriptor.vertex.entryPoint = gpu::string_view("vs_main");
        descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
        descriptor.primitive.cullMode = WGPUCullMode_None;
        descriptor.depthStencil = &depth;
        // Must equal the offscreen target's sample_count of 4.
        descriptor.multisample.count = 4;
        descriptor.fragment = &fragment;
        return gpu::RenderPipeline::acquire(wgpuDeviceCreateRenderPipeline(gpu().device.get(), &descriptor));
    }
};

TEST_F(GpuRenderTest, MultisampledReverseDepthResolvesAndReadsBack) {
    // The target holds a 4-sample colour view, a single-sample colour texture to resolve into, and
    // a depth view, all used below.
    auto target = gpu::create_offscreen_target(gpu(), {.width = kSize,
                                                       .height = kSize,
                                                       .format = WGPUTextureFormat_RGBA8Unorm,
                                                       .sample_count = 4,
                                                       .depth = true,
                                                       .label = "Test Target"});
    ASSERT_TRUE(target) << target.error();
    auto pipeline = layer_pipeline();
    ASSERT_TRUE(pipeline);

    auto encoder = gpu::CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder(gpu().device.get(), nullptr));
    WGPURenderPassColorAttachment colour = WGPU_RENDER_PASS_COLOR_ATTACHMENT_INIT;
    colour.view = target->multisampled_view.get();
    colour.resolveTarget = target->colour_view.get();
    // The multisampled samples are cleared and then discarded after the resolve. Only the resolved
    // colour view keeps the result.
    colour.loadOp = WGPULoadOp_Clear;
    colour.storeOp = WGPUStoreOp_Discard;
    colour.clearValue = {0.0, 0.0, 0.0, 0.0};
    WGPURenderPassDepthStencilAttachment depth = WGPU_RENDER_PASS_DEPTH_STENCIL_ATTACHMENT_INIT;
    depth.view = target->depth_view.get();
    depth.depthLoadOp = WGPULoadOp_Clear;
    depth.depthStoreOp = WGPUStoreOp_Discard;
    // Clearing to 0 is what makes Greater a reverse-depth test: every layer starts in front of the
    // clear.
    depth.depthClearValue = 0.0f;
    depth.stencilLoadOp = WGPULoadOp_Clear;
    depth.stencilStoreOp = WGPUStoreOp_Discard;
    WGPURenderPassDescriptor pass_descriptor = WGPU_RENDER_PASS_DESCRIPTOR_INIT;
    pass_descriptor.colorAttachmentCount = 1;
    pass_descriptor.colorAttachments = &colour;
    pass_descriptor.depthStencilAttachment = &depth;
    auto pass =
        gpu::RenderPassEncoder::acquire(wgpuCommandEncoderBeginRenderPass(encoder.get(), &pass_descriptor));
    wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline.get());
    // Red is drawn last, after both other layers, so only the depth test keeps it off screen, not
    // the draw order.
    for (std::uint32_t layer = 0; layer < 3; ++layer)
        wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, layer);
    wgpuRenderPassEncoderEnd(pass.get());
    auto commands = gpu::CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(gpu().queue.get(), 1, &raw);

    // Reads the single-sample resolve texture, not the multisampled one.
    auto image = gpu::read_texture(gpu(), target->colour, kSize, kSize);
    ASSERT_TRUE(image) << image.error();
    using Pixel = std::array<std::uint8_t, 4>;
    constexpr Pixel kBlue{0, 0, 255, 255};
    constexpr Pixel kGreen{0, 255, 0, 255};
    for (std::uint32_t y = 0; y < kSize; ++y) {
        for (std::uint32_t x = 0; x < kSize; ++x) {
            Pixel pixel = image->at(x, y);
            // Checked on every pixel, the diagonal included, so not even one red sample survived
            // the resolve.
            EXPECT_EQ(pixel[0], 0) << "the layer behind showed through at " << x << "," << y;
            // Framebuffer y grows downwards. The half triangle's corners at top-left, bottom-left
            // and bottom-right cover the pixels with x < y.
            if (x < y) {
                EXPECT_EQ(pixel, kGreen) << x << "," << y;
            } else if (x > y) {
                EXPECT_EQ(pixel, kBlue) << x << "," << y;
            } else {
                // The diagonal cuts through the pixel centres: the resolve mixes both layers' samples.
                EXPECT_GT(pixel[1], 32) << x << "," << y;
                EXPECT_GT(pixel[2], 32) << x << "," << y;
                EXPECT_LT(pixel[1], 224) << x << "," << y;
                EXPECT_EQ(pixel[3], 255) << x << "," << y;
            }
        }
    }
}

// Readback pads each row to a multiple of 256 bytes in the buffer copy, as WebGPU requires, and
// must strip that padding again.
TEST_F(GpuRenderTest, ReadbackRemovesRowPadding) {
    // 13 pixels make 52 bytes a row, padded to 256 in the copy.
    constexpr std::uint32_t kWidth = 13;
    constexpr std::uint32_t kHeight = 3;
    // Single-sample and without depth, since only upload and readback are tested here.
    auto target =
        gpu::create_offscreen_target(gpu(), {.width = kWidth, .height = kHeight, .label = "Padded Target"});
    ASSERT_TRUE(target) << target.error();
    std::vector<std::uint8_t> pixels(kWidth * kHeight * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
    WGPUTexelCopyTextureInfo destination{
        .texture = target->colour.get(), .mipLevel = 0, .origin = {0, 0, 0}, .aspect = WGPUTextureAspect_All};
    // The upload uses tight 52-byte rows, because writing to a texture does not need the 256
    // alignment.
    WGPUTexelCopyBufferLayout layout{.offset = 0, .bytesPerRow = kWidth * 4, .rowsPerImage = kHeight};
    WGPUExtent3D size{kWidth, kHeight, 1};
    wgpuQueueWriteTexture(gpu().queue.get(), &destination, pixels.data(), pixels.size(), &layout, &size);
    auto image = gpu::read_texture(gpu(), target->colour, kWidth, kHeight);
    ASSERT_TRUE(image) << image.error();
    // Exact equality over all 156 bytes shows that no padding remains and the rows come back in
    // order.
    EXPECT_EQ(image->pixels, pixels);
}

}  // namespace
}  // namespace gf
