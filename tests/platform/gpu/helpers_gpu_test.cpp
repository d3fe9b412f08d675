// The GPU helpers as the renderers use them: a PNG becomes a texture that a pipeline built from the
// helpers reads through a bind group, one offscreen pass draws it and the pixels come back; the
// pipeline defaults (no culling, alpha-to-coverage only where multisampled) and the error scope.
#include "platform/gpu/bind_group.h"
#include "platform/gpu/buffer.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/texture.h"
#include "platform/gpu/validated_gpu_test.h"
#include "support/png.h"
#include "support/temp_dir.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace gf {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

std::vector<std::byte> png_bytes(const gpu::Image& image) {
    test::TempDir dir;
    auto path = dir.path() / "image.png";
    EXPECT_TRUE(test::save_png(path, image));
    std::ifstream file(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(file)), {});
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

// Draws the texture at group 0 binding 0 one texel per pixel, through a full-target triangle strip.
constexpr std::string_view kShowTexture = R"(
@group(0) @binding(0) var picture: texture_2d<f32>;
@group(0) @binding(1) var picture_sampler: sampler;

@vertex fn vs_main(@builtin(vertex_index) v: u32) -> @builtin(position) vec4<f32> {
    let corner = vec2<f32>(f32(v & 1u), f32(v >> 1u));
    return vec4<f32>(2.0 * corner - 1.0, 0.0, 1.0);
}

@fragment fn fs_main(@builtin(position) position: vec4<f32>) -> @location(0) vec4<f32> {
    let size = vec2<f32>(textureDimensions(picture));
    return textureSampleLevel(picture, picture_sampler, position.xy / size, 0.0);
}
)";

class GpuHelpersTest : public test::ValidatedGpuTest {};

TEST_F(GpuHelpersTest, PngTextureDrawsThroughBindGroupAndPipeline) {
    // A 3 by 2 picture: every pixel distinct, one half transparent, so a swapped row, column or channel
    // shows.
    gpu::Image source{.width = 3, .height = 2, .pixels = {}};
    const std::vector<Pixel> texels = {{255, 0, 0, 255},  {0, 255, 0, 255},    {0, 0, 255, 255},
                                       {10, 20, 30, 128}, {200, 100, 50, 255}, {0, 0, 0, 0}};
    for (const Pixel& p : texels)
        source.pixels.insert(source.pixels.end(), p.begin(), p.end());

    auto texture = gpu::texture_from_png(gpu().device, gpu().queue, "Test Picture", png_bytes(source));
    ASSERT_TRUE(texture) << texture.error();
    auto view = gpu::create_view(*texture);
    auto sampler = gpu::create_sampler(gpu().device, {.label = "Test Sampler"});
    auto layout = gpu::create_bind_group_layout(
        gpu().device, "Test Picture Layout",
        {gpu::layout::texture(0, WGPUShaderStage_Fragment),
         gpu::layout::sampler(1, WGPUShaderStage_Fragment, WGPUSamplerBindingType_NonFiltering)});
    auto group = gpu::create_bind_group(gpu().device, "Test Picture Group", layout,
                                        {gpu::bind::texture(0, view), gpu::bind::sampler(1, sampler)});
    auto pipeline_layout =
        gpu::create_pipeline_layout(gpu().device, "Test Picture Pipeline Layout", {layout.get()});
    auto module = gpu::create_shader_module(gpu().device, "Test Picture Shader", kShowTexture);
    auto pipeline =
        gpu::create_render_pipeline(gpu().device, {.label = "Test Picture Pipeline",
                                                   .layout = pipeline_layout.get(),
                                                   .vertex = {module.get()},
                                                   .fragment = {module.get()},
                                                   .target = {.format = WGPUTextureFormat_RGBA8Unorm},
                                                   .topology = WGPUPrimitiveTopology_TriangleStrip});
    auto target = gpu::create_offscreen_target(gpu(), {.width = 3, .height = 2});
    ASSERT_TRUE(target) << target.error();
    auto image =
        gpu::render_offscreen(gpu(), *target, {.draw = [&](WGPURenderPassEncoder pass) {
                                  wgpuRenderPassEncoderSetPipeline(pass, pipeline.get());
                                  wgpuRenderPassEncoderSetBindGroup(pass, 0, group.get(), 0, nullptr);
                                  wgpuRenderPassEncoderDraw(pass, 4, 1, 0, 0);
                              }});
    ASSERT_TRUE(image) << image.error();
    // Framebuffer y grows downwards and so do the PNG's rows, so the picture comes back as stored.
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(image->at(x, y), texels[y * 3 + x]) << x << "," << y;
    }
}

TEST_F(GpuHelpersTest, PngDecodingFillsAlphaAndRefusesGarbage) {
    gpu::Image opaque{.width = 1, .height = 1, .pixels = {7, 8, 9, 255}};
    auto decoded = gpu::decode_png(png_bytes(opaque));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width, 1u);
    EXPECT_EQ(decoded->rgba, (std::vector<std::uint8_t>{7, 8, 9, 255}));

    const std::vector<std::byte> garbage(40, std::byte{0x42});
    EXPECT_FALSE(gpu::decode_png(garbage));
    EXPECT_FALSE(gpu::decode_png({}));
    EXPECT_FALSE(gpu::texture_from_png(gpu().device, gpu().queue, "Broken", garbage));
}

// One triangle wound clockwise on screen (a mirrored mesh), drawn with the pipeline defaults; the
// fragment writes alpha 0.5, which alpha-to-coverage would turn into sample coverage.
constexpr std::string_view kClockwiseTriangle = R"(
@vertex fn vs_main(@builtin(vertex_index) v: u32) -> @builtin(position) vec4<f32> {
    var corners = array(vec2<f32>(-1.0, -1.0), vec2<f32>(-1.0, 3.0), vec2<f32>(3.0, -1.0));
    return vec4<f32>(corners[v], 0.5, 1.0);
}
@fragment fn fs_main() -> @location(0) vec4<f32> {
    return vec4<f32>(0.0, 1.0, 0.0, 0.5);
}
)";

struct CoverageCase {
    std::uint32_t samples;
    bool alpha_to_coverage;
};
void PrintTo(const CoverageCase& c, std::ostream* out) {
    *out << c.samples << (c.alpha_to_coverage ? " samples, alpha-to-coverage" : " samples");
}

class PipelineDefaultsTest : public test::ValidatedGpuTest,
                             public ::testing::WithParamInterface<CoverageCase> {};

TEST_P(PipelineDefaultsTest, MirroredTriangleDrawsAndCoverageNeverInvalidatesThePipeline) {
    const CoverageCase c = GetParam();
    auto module = gpu::create_shader_module(gpu().device, "Test Triangle Shader", kClockwiseTriangle);
    auto pipeline =
        gpu::create_render_pipeline(gpu().device, {.label = "Test Triangle Pipeline",
                                                   .vertex = {module.get()},
                                                   .fragment = {module.get()},
                                                   .target = {.format = WGPUTextureFormat_RGBA8Unorm},
                                                   .samples = c.samples,
                                                   .alpha_to_coverage = c.alpha_to_coverage,
                                                   .depth_stencil = gpu::DepthStencil{}});
    auto target = gpu::create_offscreen_target(
        gpu(),
        {.width = 4, .height = 4, .sample_count = c.samples, .depth = true, .label = "Test Triangle Target"});
    ASSERT_TRUE(target) << target.error();
    auto image = gpu::render_offscreen(gpu(), *target, {.draw = [&](WGPURenderPassEncoder pass) {
                                           wgpuRenderPassEncoderSetPipeline(pass, pipeline.get());
                                           wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
                                       }});
    ASSERT_TRUE(image) << image.error();
    // Depth 0.5 passes the reversed test against the cleared 0; a culled or invalid pipeline leaves 0.
    const Pixel pixel = image->at(1, 2);
    if (c.samples > 1 && c.alpha_to_coverage) {
        // Alpha 0.5 covers about half the samples: the resolve mixes the colour with the clear.
        EXPECT_GT(pixel[1], 32);
        EXPECT_LT(pixel[1], 224);
    } else {
        // Every sample covered; on one sample the request for coverage is dropped, not refused.
        EXPECT_EQ(pixel[1], 255);
        EXPECT_EQ(pixel[3], 128);
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, PipelineDefaultsTest,
                         ::testing::Values(CoverageCase{1, false}, CoverageCase{1, true},
                                           CoverageCase{4, false}, CoverageCase{4, true}),
                         [](const ::testing::TestParamInfo<CoverageCase>& info) {
                             return std::to_string(info.param.samples) + "Samples" +
                                    (info.param.alpha_to_coverage ? "AlphaToCoverage" : "");
                         });

TEST_F(GpuHelpersTest, ErrorScopeReportsValidationErrorsAsValues) {
    {
        gpu::ErrorScope clean(gpu());
        auto buffer = gpu::create_buffer(gpu().device, {.label = "Test Uniforms", .size = 16});
        gpu::write_record(gpu().queue, buffer, std::array<float, 4>{1, 2, 3, 4});
        EXPECT_TRUE(clean.pop());
    }
    gpu::ErrorScope broken(gpu());
    // A uniform buffer bound where the layout wants a sampler.
    auto layout = gpu::create_bind_group_layout(gpu().device, "Test Sampler Layout",
                                                {gpu::layout::sampler(0, WGPUShaderStage_Fragment)});
    auto buffer = gpu::create_buffer(gpu().device, {.label = "Test Wrong Resource", .size = 16});
    auto group =
        gpu::create_bind_group(gpu().device, "Test Wrong Group", layout, {gpu::bind::buffer(0, buffer)});
    auto checked = broken.pop();
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().find("Validation"), std::string::npos) << checked.error();
}

}  // namespace
}  // namespace gf
