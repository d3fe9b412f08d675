// Offscreen surfaces on the GPU: pictures drawn into the multisampled target, blurred, sampled back
// the way a user samples the blur, and blitted onto a frame.
#include "platform/gpu/offscreen.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/texture.h"
#include "platform/gpu/validated_gpu_test.h"
#include "surfaces/quad.h"
#include "surfaces/surfaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace gf::surfaces {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_RGBA8Unorm;

bool near(const Pixel& actual, const Pixel& expected, int tolerance) {
    for (int c = 0; c < 4; ++c) {
        if (std::abs(int(actual[c]) - int(expected[c])) > tolerance)
            return false;
    }
    return true;
}

std::string text(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

// Samples a texture at group 0 like the blit does, with the picture's top row at xy.y = 1.
constexpr std::string_view kShowPicture = R"(
struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, sample) xy: vec2<f32>,
}
@group(0) @binding(0) var picture: texture_2d<f32>;
@group(0) @binding(1) var picture_sampler: sampler;
@fragment fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    return textureSample(picture, picture_sampler, vec2<f32>(in.xy.x, 1.0 - in.xy.y));
}
)";

class SurfacesGpuTest : public test::ValidatedGpuTest {
  protected:
    void SetUp() override {
        ValidatedGpuTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        quad_ = gpu::create_shader_module(gpu().device, "Scene quad shader", scene_quad_wgsl());
    }

    Surfaces make(Transparency transparency = Transparency::Transparent) {
        return Surfaces::create(gpu().device, kFormat, 4, quad_, transparency);
    }

    // Draws `body` (a fragment body reading `p`, the pixel position, top-left origin) over the whole
    // drawing area in the user's drawing pass.
    void draw(const Surfaces& surfaces, std::string_view body) {
        std::string wgsl =
            "@fragment fn fs_main(@builtin(position) p: vec4<f32>) -> @location(0) vec4<f32> {\n";
        wgsl += body;
        wgsl += "\n}\n";
        auto module = gpu::create_shader_module(gpu().device, "Test Picture Shader", wgsl);
        auto pipeline = gpu::create_render_pipeline(
            gpu().device, {.label = "Test Picture Pipeline",
                           .vertex = {quad_.get()},
                           .fragment = {module.get()},
                           .target = {.format = kFormat},
                           .topology = WGPUPrimitiveTopology_TriangleStrip,
                           .samples = 4,
                           .depth_stencil = gpu::DepthStencil{.compare = WGPUCompareFunction_Always}});
        gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) {
            auto pass = gpu::RenderPass::begin(encoder, surfaces.drawing_pass("Test Drawing Pass"));
            wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline.get());
            wgpuRenderPassEncoderDraw(pass.get(), 4, 1, 0, 0);
        });
    }

    // The blurred picture as a user's later pass sees it through `blurred_bind_group`.
    gpu::Image blurred(const Surfaces& surfaces) {
        auto module = gpu::create_shader_module(gpu().device, "Test Show Blur Shader", kShowPicture);
        auto pipeline =
            gpu::create_render_pipeline(gpu().device, {.label = "Test Show Blur Pipeline",
                                                       .layout = surfaces.blur_pipeline_layout.get(),
                                                       .vertex = {quad_.get()},
                                                       .fragment = {module.get()},
                                                       .target = {.format = kFormat},
                                                       .topology = WGPUPrimitiveTopology_TriangleStrip});
        auto target = gpu::create_offscreen_target(
            gpu(), {.width = surfaces.targets->width, .height = surfaces.targets->height, .format = kFormat});
        EXPECT_TRUE(target) << target.error();
        auto image = gpu::render_offscreen(
            gpu(), *target,
            {.before = [&](WGPUCommandEncoder encoder) { surfaces.blur(encoder); },
             .draw =
                 [&](WGPURenderPassEncoder pass) {
                     wgpuRenderPassEncoderSetBindGroup(pass, 0, surfaces.targets->blurred_bind_group.get(), 0,
                                                       nullptr);
                     wgpuRenderPassEncoderSetPipeline(pass, pipeline.get());
                     wgpuRenderPassEncoderDraw(pass, 4, 1, 0, 0);
                 }});
        EXPECT_TRUE(image) << image.error();
        return image ? *image : gpu::Image{};
    }

    // A frame of `size`, cleared to `clear`, with the surfaces blitted into `clip`.
    gpu::Image blit(const Surfaces& surfaces, std::uint32_t size, WGPUColor clear, gpu::PassViewport clip) {
        auto frame = gpu::create_offscreen_target(gpu(), {.width = size, .height = size, .format = kFormat});
        EXPECT_TRUE(frame) << frame.error();
        auto image =
            gpu::render_offscreen(gpu(), *frame, {.clear = clear, .after = [&](WGPUCommandEncoder encoder) {
                                                      surfaces.blit(encoder, frame->colour_view.get(), clip);
                                                  }});
        EXPECT_TRUE(image) << image.error();
        return image ? *image : gpu::Image{};
    }

    gpu::ShaderModule quad_;
};

TEST_F(SurfacesGpuTest, ConstantPictureBlursToItself) {
    // Each tap of both stages has weights summing to one, and clamping at the edges repeats the same
    // colour, so a flat picture comes out flat at every size the chain can take.
    for (std::uint32_t size : {1u, 2u, 3u, 16u, 37u}) {
        auto surfaces = make();
        surfaces.resize(gpu().device, size, size);
        draw(surfaces, "return vec4<f32>(0.25, 0.5, 0.75, 1.0);");
        gpu::Image image = blurred(surfaces);
        // 0.25 * 255 = 63.75, 0.5 * 255 = 127.5, 0.75 * 255 = 191.25.
        const Pixel expected{64, 128, 191, 255};
        for (std::uint32_t y = 0; y < image.height; ++y) {
            for (std::uint32_t x = 0; x < image.width; ++x) {
                ASSERT_TRUE(near(image.at(x, y), expected, 1))
                    << size << "x" << size << " at " << x << "," << y << ": " << text(image.at(x, y));
            }
        }
    }
}

TEST_F(SurfacesGpuTest, MarkInTheTopLeftStaysTopLeftAfterBlur) {
    constexpr std::uint32_t kSize = 32;
    auto surfaces = make();
    surfaces.resize(gpu().device, kSize, kSize);
    draw(surfaces, "if (p.x < 8.0 && p.y < 8.0) { return vec4<f32>(1.0); } return vec4<f32>(0.0);");
    gpu::Image image = blurred(surfaces);
    double total = 0, sum_x = 0, sum_y = 0;
    for (std::uint32_t y = 0; y < kSize; ++y) {
        for (std::uint32_t x = 0; x < kSize; ++x) {
            double v = image.at(x, y)[0];
            total += v;
            sum_x += v * (x + 0.5);
            sum_y += v * (y + 0.5);
        }
    }
    ASSERT_GT(total, 0.0) << "the blur lost the mark";
    // The mark's centre is (4, 4); a blur spreads it symmetrically but the chain must not flip it.
    EXPECT_LT(sum_x / total, 8.0);
    EXPECT_LT(sum_y / total, 8.0);
    EXPECT_EQ(image.at(kSize - 1, kSize - 1)[0], 0) << "something reached the far corner";
    EXPECT_EQ(image.at(kSize - 1, 0)[0], 0);
    EXPECT_EQ(image.at(0, kSize - 1)[0], 0);
    // And it is blurred: the mark's edge is softened beyond its 8 pixels.
    EXPECT_GT(image.at(9, 2)[0], 0);
    EXPECT_LT(image.at(7, 2)[0], 255);
}

// A picture of one channel on the processor, rows from the top, values 0 to 1.
struct Plane {
    std::uint32_t width = 0, height = 0;
    std::vector<double> values;
    double at(int x, int y) const {
        x = std::clamp(x, 0, int(width) - 1);  // clamp-to-edge
        y = std::clamp(y, 0, int(height) - 1);
        return values[std::size_t(y) * width + std::size_t(x)];
    }
    // A linear sample at uv (0, 0 the top-left corner of the texture).
    double sample(double u, double v) const {
        const double tx = u * width - 0.5, ty = v * height - 0.5;
        const int x0 = int(std::floor(tx)), y0 = int(std::floor(ty));
        const double fx = tx - x0, fy = ty - y0;
        return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
               fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
    }
};

// One pass of the chain on the processor: the full-screen quad puts xy = (0, 1) at the target's top-left
// pixel and the stages sample at uv = xy unflipped; each level is stored in 8 bits.
template <typename Stage>
Plane blur_pass(const Plane& source, std::uint32_t width, std::uint32_t height, Stage stage) {
    Plane out{width, height, std::vector<double>(std::size_t(width) * height)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width, v = 1 - (y + 0.5) / height;
            out.values[std::size_t(y) * width + x] =
                std::round(std::clamp(stage(source, u, v), 0.0, 1.0) * 255) / 255;
        }
    }
    return out;
}

double kawase_down(const Plane& p, double u, double v) {
    const double hx = 0.5 / p.width, hy = 0.5 / p.height;
    return (4 * p.sample(u, v) + p.sample(u + hx, v + hy) + p.sample(u - hx, v - hy) +
            p.sample(u - hx, v + hy) + p.sample(u + hx, v - hy)) /
           8;
}

double kawase_up(const Plane& p, double u, double v) {
    const double ox = 1.0 / p.width, oy = 1.0 / p.height;
    return (p.sample(u - ox, v) + p.sample(u + ox, v) + p.sample(u, v + oy) + p.sample(u, v - oy) +
            2 * (p.sample(u - ox, v + oy) + p.sample(u + ox, v + oy) + p.sample(u + ox, v - oy) +
                 p.sample(u - ox, v - oy))) /
           12;
}

// A busy picture through the whole chain (16 x 12 -> 8 x 6 -> 4 x 3 -> 8 x 6 -> 16 x 12) against the same
// four passes worked out on the processor from the two stages' kernels. Each channel holds a different
// pattern of whole 8-bit steps, so the drawn picture is exact; the levels between are 8-bit as on the
// GPU, and linear filtering at these quarter and half texel positions has no rounding of its own, so two
// steps in 255 cover the remaining float differences. A wrong weight moves busy pixels by far more.
TEST_F(SurfacesGpuTest, BusyPictureBlursAsTheDualKawaseChainOnTheProcessor) {
    constexpr std::uint32_t kWidth = 16, kHeight = 12;
    auto surfaces = make();
    surfaces.resize(gpu().device, kWidth, kHeight);
    ASSERT_EQ(surfaces.targets->blurred_levels, 3u);
    draw(surfaces,
         "let i = u32(p.x); let j = u32(p.y);\n"
         "return vec4<f32>(f32((i * 53u + j * 97u) % 256u), f32((i * i * 7u + j * 31u) % 256u),\n"
         "                 f32(((i / 4u + j / 3u) % 2u) * 255u), 255.0) / 255.0;");
    gpu::Image image = blurred(surfaces);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    const std::array<std::function<unsigned(unsigned, unsigned)>, 3> channels = {
        [](unsigned i, unsigned j) { return (i * 53 + j * 97) % 256; },
        [](unsigned i, unsigned j) { return (i * i * 7 + j * 31) % 256; },
        [](unsigned i, unsigned j) { return ((i / 4 + j / 3) % 2) * 255; },
    };
    double moved = 0;  // how far the blur moves the picture at most: a copy must not pass
    for (int c = 0; c < 3; ++c) {
        Plane picture{kWidth, kHeight, std::vector<double>(kWidth * kHeight)};
        for (unsigned j = 0; j < kHeight; ++j)
            for (unsigned i = 0; i < kWidth; ++i)
                picture.values[j * kWidth + i] = channels[c](i, j) / 255.0;
        const Plane level1 = blur_pass(picture, kWidth / 2, kHeight / 2, kawase_down);
        const Plane level2 = blur_pass(level1, kWidth / 4, kHeight / 4, kawase_down);
        const Plane up1 = blur_pass(level2, kWidth / 2, kHeight / 2, kawase_up);
        const Plane result = blur_pass(up1, kWidth, kHeight, kawase_up);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const int expected = int(std::lround(result.at(int(x), int(y)) * 255));
                const int actual = image.at(x, y)[c];
                moved = std::max(moved, std::abs(result.at(int(x), int(y)) - picture.at(int(x), int(y))));
                EXPECT_NEAR(actual, expected, 2) << "channel " << c << " at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(moved, 0.2);
}

TEST_F(SurfacesGpuTest, BlitDrawsOnlyInsideItsClipWithTheTopLeftMarkTopLeft) {
    auto surfaces = make();
    surfaces.resize(gpu().device, 16, 16);
    // Green everywhere, a blue mark in the top-left 4 by 4 pixels.
    draw(surfaces,
         "if (p.x < 4.0 && p.y < 4.0) { return vec4<f32>(0.0, 0.0, 1.0, 1.0); } return vec4<f32>(0.0, 1.0, "
         "0.0, 1.0);");
    const gpu::PassViewport clip{.x = 8, .y = 4, .width = 16, .height = 16};
    gpu::Image frame = blit(surfaces, 32, WGPUColor{1, 0, 0, 1}, clip);
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            const bool inside = x >= 8 && x < 24 && y >= 4 && y < 20;
            const bool mark = x >= 8 && x < 12 && y >= 4 && y < 8;
            const Pixel expected = !inside ? red : mark ? blue : green;
            ASSERT_EQ(frame.at(x, y), expected) << x << "," << y << ": " << text(frame.at(x, y));
        }
    }
}

TEST_F(SurfacesGpuTest, BlitBlendsStraightAlpha) {
    auto surfaces = make();
    surfaces.resize(gpu().device, 4, 4);
    draw(surfaces, "return vec4<f32>(1.0, 0.0, 0.0, 0.5);");
    gpu::Image frame = blit(surfaces, 4, WGPUColor{0, 1, 0, 1}, {.x = 0, .y = 0, .width = 4, .height = 4});
    // colour = src * 0.5 + dst * 0.5; alpha = 0.5 + 1 * 0.5. The stored 0.5 is 128/255, hence 128 and 127.
    EXPECT_TRUE(near(frame.at(1, 1), Pixel{128, 127, 0, 255}, 1)) << text(frame.at(1, 1));
}

TEST_F(SurfacesGpuTest, ClearedAreaIsTransparentOrBackground) {
    struct Case {
        Transparency transparency;
        Pixel expected;
    };
    // BACKGROUND (0.002, 0.002, 0.004) stores as (0.51, 0.51, 1.02) of 255: all round to 1.
    for (const Case& c : {Case{Transparency::Transparent, Pixel{255, 0, 255, 255}},
                          Case{Transparency::Opaque, Pixel{1, 1, 1, 255}}}) {
        auto surfaces = make(c.transparency);
        surfaces.resize(gpu().device, 4, 4);
        gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) {
            auto pass = gpu::RenderPass::begin(encoder, surfaces.drawing_pass("Test Empty Pass"));
        });
        gpu::Image frame =
            blit(surfaces, 4, WGPUColor{1, 0, 1, 1}, {.x = 0, .y = 0, .width = 4, .height = 4});
        EXPECT_TRUE(near(frame.at(2, 2), c.expected, 1)) << text(frame.at(2, 2));
    }
}

TEST_F(SurfacesGpuTest, ResizeRemakesTexturesOnlyForANewRealSize) {
    auto surfaces = make();
    EXPECT_FALSE(surfaces.drawable());
    surfaces.resize(gpu().device, 16, 8);
    ASSERT_TRUE(surfaces.drawable());
    const WGPUTexture first = surfaces.targets->resolve_texture.get();
    EXPECT_EQ(surfaces.targets->mip_views.size(), 2u);
    EXPECT_EQ(surfaces.targets->blur_bind_groups.size(), 3u);

    surfaces.resize(gpu().device, 16, 8);
    EXPECT_EQ(surfaces.targets->resolve_texture.get(), first) << "the same size made new textures";

    // A minimised window: the textures stay and the frame's passes are skipped.
    surfaces.resize(gpu().device, 0, 8);
    EXPECT_FALSE(surfaces.drawable());
    ASSERT_TRUE(surfaces.targets.has_value());
    EXPECT_EQ(surfaces.targets->resolve_texture.get(), first);
    gpu::Image frame = blit(surfaces, 4, WGPUColor{1, 0, 1, 1}, {.x = 0, .y = 0, .width = 4, .height = 4});
    EXPECT_EQ(frame.at(1, 1), (Pixel{255, 0, 255, 255})) << "a skipped frame still blitted";

    surfaces.resize(gpu().device, 16, 8);
    EXPECT_TRUE(surfaces.drawable());
    EXPECT_EQ(surfaces.targets->resolve_texture.get(), first);

    surfaces.resize(gpu().device, 2, 2);
    EXPECT_NE(surfaces.targets->resolve_texture.get(), first);
    EXPECT_EQ(surfaces.targets->blurred_levels, 2u);
    EXPECT_EQ(surfaces.targets->mip_views.size(), 1u);
}

TEST_F(SurfacesGpuTest, SideBeyondTheDeviceLimitIsClamped) {
    auto surfaces = make();
    const std::uint32_t limit = gpu::max_texture_dimension_2d(gpu().device);
    surfaces.resize(gpu().device, limit + 100, 2);
    ASSERT_TRUE(surfaces.drawable());
    EXPECT_EQ(surfaces.targets->width, limit);
    EXPECT_EQ(surfaces.targets->height, 2u);
}

}  // namespace
}  // namespace gf::surfaces
