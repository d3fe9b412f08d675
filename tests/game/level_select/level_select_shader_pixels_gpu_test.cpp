// Two of the map's stages drawn alone into a small linear target, every pixel against its formula:
// the start machine's noisy screen (PCG3D noise outside a black disc, on the quad around the machine's
// screen) and the begin marker's colour ramp, each through the map projection with uniforms chosen so
// that a pixel's map point is easy to work out: clip = p · scale · (1, aspect, 1) + (pan, depth offset)
// with w = 1 − 0.3 · (p.z − 0.77724 · height_adjust) · scale.
#include "game/level_select/render/level_select_frame.h"
#include "game/level_select/render/level_select_shaders.h"
#include "platform/gpu/bind_group.h"
#include "platform/gpu/buffer.h"
#include "platform/gpu/implied_layout.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/validated_gpu_test.h"
#include "platform/gpu/wgsl.h"
#include "support/pcg3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace gf::game {
namespace {

constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_RGBA8Unorm;
constexpr std::uint32_t kSide = 96;

// The centre of pixel (x, y) in normalised device coordinates.
double ndc_x(std::uint32_t x) {
    return (x + 0.5) / kSide * 2 - 1;
}
double ndc_y(std::uint32_t y) {
    return 1 - (y + 0.5) / kSide * 2;
}

int byte_of(double v) {
    return int(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

class LevelSelectShaderPixelsGpu : public test::ValidatedGpuTest {
  protected:
    // Draws `vertices` vertices of one stage's module as a strip, with `uniforms` at group 0.
    gpu::Image draw(std::string_view label, const std::string& wgsl, const LevelSelectUniforms& uniforms,
                    std::span<const float> planar_vertices = {}) {
        auto module = gpu::create_shader_module(gpu().device, label, wgsl);
        const WGPUVertexAttribute attribute{nullptr, WGPUVertexFormat_Float32x2, 0, 0};
        const WGPUVertexBufferLayout layout{nullptr, WGPUVertexStepMode_Vertex, 8, 1, &attribute};
        auto pipeline = gpu::create_render_pipeline(
            gpu().device,
            {.label = label,
             .vertex = {module.get()},
             .vertex_buffers = planar_vertices.empty() ? std::span<const WGPUVertexBufferLayout>{}
                                                       : std::span<const WGPUVertexBufferLayout>{&layout, 1},
             .fragment = {module.get()},
             .target = {.format = kFormat},
             .topology = WGPUPrimitiveTopology_TriangleStrip});
        auto uniform_buffer = gpu::create_buffer(gpu().device, {.label = "Test Map Uniforms", .size = 64});
        gpu::write_buffer(gpu().queue, uniform_buffer, std::as_bytes(std::span(&uniforms, 1)));
        auto group = gpu::create_bind_group(gpu().device, "Test Map Bind Group", pipeline, 0,
                                            {gpu::bind::buffer(0, uniform_buffer)});
        gpu::Buffer vertex_buffer;
        if (!planar_vertices.empty())
            vertex_buffer = gpu::create_buffer_with_data(
                gpu().device, "Test Planar Vertices", WGPUBufferUsage_Vertex, std::as_bytes(planar_vertices));
        auto target =
            gpu::create_offscreen_target(gpu(), {.width = kSide, .height = kSide, .format = kFormat});
        EXPECT_TRUE(target) << target.error();
        if (!target)
            return {};
        auto image = gpu::render_offscreen(
            gpu(), *target, {.draw = [&](WGPURenderPassEncoder pass) {
                wgpuRenderPassEncoderSetPipeline(pass, pipeline.get());
                wgpuRenderPassEncoderSetBindGroup(pass, 0, group.get(), 0, nullptr);
                if (!planar_vertices.empty())
                    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, vertex_buffer.get(), 0, WGPU_WHOLE_SIZE);
                wgpuRenderPassEncoderDraw(pass, 4, 1, 0, 0);
            }});
        EXPECT_TRUE(image) << image.error();
        expect_no_gpu_errors();
        return image ? std::move(*image) : gpu::Image{};
    }
};

// The noisy screen's quad spans k = -1 .. 1 around (ribbon + (4.56395, 0.510249), 0.782226): with the
// ribbon at minus that offset, height_adjust 1 (no slide) and scale 0.5, a pixel's k is its device
// position times w / scale. Its grey is the first PCG3D value of (u32(10000 k.x + 10000),
// u32(10000 k.y + 10000), u32(100 circle_size)) where k · k reaches circle_size · √2, black inside.
// Where 10000 k lies within 0.05 of a whole number, or k · k that close to the disc's edge, the
// pixel may take either side: single-precision interpolation moves k by far less than that.
TEST_F(LevelSelectShaderPixelsGpu, NoisyScreenIsItsHashOutsideABlackDisc) {
    LevelSelectUniforms u;
    u.scale = 0.5f;
    u.aspect_ratio = 1.0f;
    u.ribbon_position = {-4.56395f, -0.510249f};
    u.height_adjust = 1.0f;
    u.circle_size = 0.3f;
    const gpu::Image image = draw("Test Noisy Screen", noise_wgsl(), u);
    ASSERT_EQ(image.width, kSide);
    const double w = 1 - 0.3 * (0.782226 - 0.77724) * 0.5;
    const std::uint32_t size_seed = std::uint32_t(u.circle_size * 100.0f);
    const double edge = u.circle_size * std::sqrt(2.0);
    std::size_t noisy = 0, black = 0, checked = 0;
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const double kx = ndc_x(x) * w / u.scale, ky = ndc_y(y) * w / u.scale;
            const auto actual = image.at(x, y);
            if (std::abs(kx) > 0.999 || std::abs(ky) > 0.999) {
                continue;  // the quad's own edge
            }
            ++checked;
            ASSERT_EQ(actual[3], 255) << x << "," << y;
            const double r2 = kx * kx + ky * ky;
            std::vector<int> allowed;
            if (r2 < edge + 1e-5) {
                allowed.push_back(0);
            }
            if (r2 >= edge - 1e-5) {
                for (double dx : {-0.05, 0.05}) {
                    for (double dy : {-0.05, 0.05}) {
                        const auto h = test::pcg3d<float>(std::uint32_t(kx * 10000 + 10000 + dx),
                                                          std::uint32_t(ky * 10000 + 10000 + dy), size_seed);
                        allowed.push_back(byte_of(h[0]));
                    }
                }
            }
            const bool ok = std::any_of(allowed.begin(), allowed.end(),
                                        [&](int b) { return std::abs(int(actual[0]) - b) <= 1; });
            ASSERT_TRUE(ok) << "pixel " << x << "," << y << " (k = " << kx << ", " << ky << ") is "
                            << int(actual[0]);
            EXPECT_TRUE(actual[0] == actual[1] && actual[1] == actual[2]) << "not grey at " << x << "," << y;
            (r2 < edge ? black : noisy)++;
        }
    }
    EXPECT_GT(black, checked / 8);
    EXPECT_GT(noisy, checked / 4);
}

// The begin marker's colour: mix((0.048712, 1, 0.325581), (0.421513, 1, 0.318676), v.x + 0.7 v.y − 0.9)
// of its flat point v placed at begin_position + v, depth offset 0.2. A quad of v from (0.9, -0.5) to
// (1.9, 0.5) at begin_position (-1.4, 0), scale 1.5 and no height: w = 1, so a pixel's v is its device
// position / 1.5 + (1.4, 0). The ramp runs past both ends of the mix there, which the target clamps.
TEST_F(LevelSelectShaderPixelsGpu, BeginMarkerRampsAlongItsDiagonal) {
    LevelSelectUniforms u;
    u.scale = 1.5f;
    u.aspect_ratio = 1.0f;
    u.begin_position = {-1.4f, 0.0f};
    u.begin_visibility = 1.0f;
    const float quad[] = {0.9f, -0.5f, 1.9f, -0.5f, 0.9f, 0.5f, 1.9f, 0.5f};
    const gpu::Image image = draw("Test Begin Marker", begin_wgsl(), u, quad);
    ASSERT_EQ(image.width, kSide);
    const double a[3] = {0.048712, 1.0, 0.325581}, b[3] = {0.421513, 1.0, 0.318676};
    std::size_t checked = 0;
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const double px = ndc_x(x) / u.scale, py = ndc_y(y) / u.scale;
            const auto actual = image.at(x, y);
            if (std::abs(px) > 0.495 || std::abs(py) > 0.495) {
                if (std::abs(px) > 0.505 || std::abs(py) > 0.505) {
                    ASSERT_EQ(actual[3], 0) << "drawn outside the quad at " << x << "," << y;
                }
                continue;
            }
            const double vx = px + 1.4, vy = py;
            const double t = vx + 0.7 * vy - 0.9;
            ++checked;
            for (int c = 0; c < 3; ++c) {
                ASSERT_NEAR(int(actual[c]), byte_of(a[c] + (b[c] - a[c]) * t), 1)
                    << "channel " << c << " at " << x << "," << y << " (v = " << vx << ", " << vy << ")";
            }
            ASSERT_EQ(actual[3], 255);
        }
    }
    EXPECT_GT(checked, kSide * kSide / 3);
}

}  // namespace
}  // namespace gf::game
