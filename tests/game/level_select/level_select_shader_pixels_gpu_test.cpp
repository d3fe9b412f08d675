// The map's stages drawn alone into a small target, every pixel against its formula: the start
// machine's noisy screen (PCG3D noise outside a black disc, on the quad around the machine's screen) and
// the begin marker's colour ramp into a linear target, and a level machine's light stripes and its glass
// shell into an sRGB one like the window's. Each goes through the map projection with uniforms chosen so
// that a pixel's map point is easy to work out: clip = p · scale · (1, aspect, 1) + (pan, depth offset)
// with w = 1 − 0.3 · (p.z − 0.77724 · height_adjust) · scale.
#include "game/level_select/render/level_select_frame.h"
#include "game/level_select/render/level_select_shaders.h"
#include "platform/gpu/bind_group.h"
#include "platform/gpu/buffer.h"
#include "platform/gpu/implied_layout.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/texture.h"
#include "platform/gpu/validated_gpu_test.h"
#include "platform/gpu/wgsl.h"
#include "support/pcg3d.h"
#include "support/srgb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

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

using test::srgb_byte;
using test::srgb_decode;

// The window's frame is sRGB: the stages write linear light and the target stores it encoded.
constexpr WGPUTextureFormat kSrgbFormat = WGPUTextureFormat_RGBA8UnormSrgb;

// The lighting's tone map: extended Reinhard with white point 3, per channel.
double tone_map(double c) {
    return c * (1 + c / 9) / (1 + c);
}

// A level machine's model point and normal (`NormalVertex`).
struct MachineVertex {
    float position[3];
    float normal[3];
};

// The machine stages are drawn on a flat square of model points (x, 0, z), which the map puts at
// (x, −z, 0) + the level's position: depth 0, so with no height w = 1 and a pixel's map point is its
// device position minus pan, over scale. Its model normal becomes the map normal (−1, 2, −2)/3, turned
// away from the sun, the secondary and the rim light (N · L = −0.36, −0.29, −0.22), and the pointer is
// put far off where its light is behind the square too. Every light's N · L clamps to 0, so the lit
// body is its ambient term alone and a pixel shows what the stage adds to it.
constexpr double kAwayNormal[3] = {-1.0 / 3, 2.0 / 3, -2.0 / 3};
constexpr float kSquareHalfSide = 4.0f;

// Where a pointer light lies behind the square for every pixel of a view centred on `centre`.
Vec2 pointer_behind(Vec2 centre) {
    return {centre.x + 10.0f, centre.y - 10.0f};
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
        return draw_strip(kFormat, pipeline, group, [&](WGPURenderPassEncoder pass) {
            if (!planar_vertices.empty())
                wgpuRenderPassEncoderSetVertexBuffer(pass, 0, vertex_buffer.get(), 0, WGPU_WHOLE_SIZE);
        });
    }

    // Draws the flat machine square for one level through the level vertex stage and `fragment_wgsl`
    // into an sRGB target; `blurred`, when given, is the layer behind the glass at group 1.
    gpu::Image draw_machine(std::string_view label, const std::string& fragment_wgsl,
                            const LevelSelectUniforms& uniforms, const LevelInstance& level,
                            const gpu::TextureView* blurred = nullptr) {
        auto vertex_module =
            gpu::create_shader_module(gpu().device, "Level select level vertex shader", level_vertex_wgsl());
        auto fragment_module = gpu::create_shader_module(gpu().device, label, fragment_wgsl);
        const WGPUVertexAttribute vertex_attributes[] = {
            {.format = WGPUVertexFormat_Float32x3, .offset = 0, .shaderLocation = 0},
            {.format = WGPUVertexFormat_Float32x3, .offset = 12, .shaderLocation = 1},
        };
        const WGPUVertexAttribute instance_attributes[] = {
            {.format = WGPUVertexFormat_Float32x2, .offset = 0, .shaderLocation = 2},
            {.format = WGPUVertexFormat_Float32, .offset = 8, .shaderLocation = 3},
            {.format = WGPUVertexFormat_Float32x3, .offset = 12, .shaderLocation = 4},
            {.format = WGPUVertexFormat_Float32, .offset = 24, .shaderLocation = 5},
        };
        const WGPUVertexBufferLayout layouts[] = {
            {.stepMode = WGPUVertexStepMode_Vertex,
             .arrayStride = sizeof(MachineVertex),
             .attributeCount = 2,
             .attributes = vertex_attributes},
            {.stepMode = WGPUVertexStepMode_Instance,
             .arrayStride = sizeof(LevelInstance),
             .attributeCount = 4,
             .attributes = instance_attributes},
        };
        auto pipeline =
            gpu::create_render_pipeline(gpu().device, {.label = label,
                                                       .vertex = {vertex_module.get()},
                                                       .vertex_buffers = layouts,
                                                       .fragment = {fragment_module.get()},
                                                       .target = {.format = kSrgbFormat},
                                                       .topology = WGPUPrimitiveTopology_TriangleStrip});
        auto uniform_buffer = gpu::create_buffer(gpu().device, {.label = "Test Map Uniforms", .size = 64});
        gpu::write_buffer(gpu().queue, uniform_buffer, std::as_bytes(std::span(&uniforms, 1)));
        auto group = gpu::create_bind_group(gpu().device, "Test Map Bind Group", pipeline, 0,
                                            {gpu::bind::buffer(0, uniform_buffer)});
        gpu::BindGroup blurred_group;
        if (blurred)
            blurred_group = gpu::create_bind_group(gpu().device, "Test Blurred Bind Group", pipeline, 1,
                                                   {gpu::bind::texture(0, *blurred)});

        // The model normal that the map turns into kAwayNormal: (n.x, −n.z, n.y) = (−1, 2, −2)/3.
        const float nx = float(kAwayNormal[0]), ny = float(kAwayNormal[2]), nz = float(-kAwayNormal[1]);
        const float h = kSquareHalfSide;
        const MachineVertex square[] = {
            {{-h, 0, -h}, {nx, ny, nz}},
            {{h, 0, -h}, {nx, ny, nz}},
            {{-h, 0, h}, {nx, ny, nz}},
            {{h, 0, h}, {nx, ny, nz}},
        };
        auto vertex_buffer = gpu::create_buffer_with_data(
            gpu().device, "Test Machine Square", WGPUBufferUsage_Vertex, std::as_bytes(std::span(square)));
        auto instance_buffer = gpu::create_buffer_with_data(
            gpu().device, "Test Level Instance", WGPUBufferUsage_Vertex, std::as_bytes(std::span(&level, 1)));
        return draw_strip(kSrgbFormat, pipeline, group, [&](WGPURenderPassEncoder pass) {
            if (blurred)
                wgpuRenderPassEncoderSetBindGroup(pass, 1, blurred_group.get(), 0, nullptr);
            wgpuRenderPassEncoderSetVertexBuffer(pass, 0, vertex_buffer.get(), 0, WGPU_WHOLE_SIZE);
            wgpuRenderPassEncoderSetVertexBuffer(pass, 1, instance_buffer.get(), 0, WGPU_WHOLE_SIZE);
        });
    }

  private:
    // Draws a four-vertex strip of `pipeline` into a kSide-square target of `format`, with `group` at
    // group 0 and whatever else `bind` sets on the pass.
    gpu::Image draw_strip(WGPUTextureFormat format, const gpu::RenderPipeline& pipeline,
                          const gpu::BindGroup& group,
                          const std::function<void(WGPURenderPassEncoder)>& bind) {
        auto target =
            gpu::create_offscreen_target(gpu(), {.width = kSide, .height = kSide, .format = format});
        EXPECT_TRUE(target) << target.error();
        if (!target)
            return {};
        auto image =
            gpu::render_offscreen(gpu(), *target, {.draw = [&](WGPURenderPassEncoder pass) {
                                      wgpuRenderPassEncoderSetPipeline(pass, pipeline.get());
                                      wgpuRenderPassEncoderSetBindGroup(pass, 0, group.get(), 0, nullptr);
                                      bind(pass);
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

// The small lights: g = local.x − local.z, and s = lights.x on 0.625 ≤ g ≤ 0.725, lights.y on
// 0.725 ≤ g ≤ 0.825, lights.z on 0.825 ≤ g ≤ 0.925 and 0 elsewhere; the emission
// 5 · mix((0.027035, 0.083653, 0.1948), (0.523711, 0.003391, 0.18811), s) is added to the lit grey 0.1
// (roughness 0.1, exposure 1.5), which with every light behind the square is the tone map of
// 1.5 · 0.1 · (0.03, 0.03, 0.06). On the square a map point p has local (p.x, ·, −p.y), so g = p.x + p.y:
// the stripes run diagonally. Scale 8 centred on g = 0.775 shows g from 0.525 to 1.025, a stripe 0.1
// wide being 38 pixels across, with the gaps below and above the three stripes; pixels within 0.01 of a
// stripe's edge may fall either side and are left out.
TEST_F(LevelSelectShaderPixelsGpu, MachineLightsGlowInThreeDiagonalStripes) {
    const Vec2 centre{0.3875f, 0.3875f};
    LevelSelectUniforms u;
    u.scale = 8.0f;
    u.aspect_ratio = 1.0f;
    u.pan = {-centre.x * u.scale, -centre.y * u.scale};
    u.mouse_position = pointer_behind(centre);
    LevelInstance level;
    level.lights[0] = 0.3f;
    level.lights[1] = 0.1f;
    level.lights[2] = 0.2f;
    const gpu::Image image =
        draw_machine("Level select level lights frag shader", lights_fragment_wgsl(), u, level);
    ASSERT_EQ(image.width, kSide);

    struct Stripe {
        double low, high, brightness;
    };
    const Stripe stripes[] = {{0.625, 0.725, 0.3}, {0.725, 0.825, 0.1}, {0.825, 0.925, 0.2}};
    const double off[3] = {0.027035, 0.083653, 0.1948}, on[3] = {0.523711, 0.003391, 0.18811};
    const double ambient[3] = {0.03, 0.03, 0.06};
    // Pixels checked in the gap below, each stripe, and the gap above.
    std::array<std::size_t, 5> seen{};
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const double px = (ndc_x(x) - u.pan.x) / u.scale, py = (ndc_y(y) - u.pan.y) / u.scale;
            const double g = px + py;
            double s = 0;
            std::size_t region = 0;
            bool near_edge = false;
            for (std::size_t i = 0; i < std::size(stripes); ++i) {
                near_edge |= std::abs(g - stripes[i].low) < 0.01 || std::abs(g - stripes[i].high) < 0.01;
                if (g >= stripes[i].low && g <= stripes[i].high) {
                    s += stripes[i].brightness;
                    region = i + 1;
                }
            }
            if (near_edge)
                continue;
            if (g > stripes[2].high)
                region = 4;
            ++seen[region];
            const auto actual = image.at(x, y);
            for (int c = 0; c < 3; ++c) {
                const double lit = tone_map(1.5 * 0.1 * ambient[c]);
                const double emission = 5 * (off[c] + (on[c] - off[c]) * s);
                ASSERT_NEAR(int(actual[c]), srgb_byte(lit + emission), 1)
                    << "channel " << c << " at " << x << "," << y << " (g = " << g << ", s = " << s << ")";
            }
            ASSERT_EQ(actual[3], 255) << x << "," << y;
        }
    }
    for (std::size_t region = 0; region < seen.size(); ++region)
        EXPECT_GT(seen[region], 200u) << "too few pixels well inside region " << region;
}

// The glass shell. Its stripes: g = (local.x + local.z + 1.414) / 2.828, red (0.610496, 0.107023,
// 0.152926) on 0.064 ≤ g ≤ 0.130, 0.614 ≤ g ≤ 0.725 and g ≥ 0.795, blue (0.024158, 0.181164, 0.462077)
// between; on the square g = (p.x − p.y + 1.414) / 2.828. Behind it, the blurred layer's texel at the
// pixel's position − normal.xy · 5 · scale: at scale 1.2 and normal (−1, 2, −2)/3 that is pixel (x + 2,
// y − 4) (a whole shift, so the pixel centre stays half a texel from where the lookup would round to
// another), which the layer here holds as sRGB bytes (20 + 2 x, 20 + 2 y, 140). With every light behind the
// surface the lighting keeps its ambient and the light through the glass:
// c = exposure · (0.05 · ambient · colour + 0.95 · background · colour), exposure 1.5 + 2 hovered and
// ambient (0.03, 0.03, 0.06) · (1 + 2 hovered), and the pixel is the tone map of c. Hovered, the red
// channel of a red stripe reaches c = 1.3, where the curve gives 0.65. Scale 1.2 centred on g = 0.45 shows
// g from −0.14 to 1.04: every stripe and gap, the narrowest stripe 10 pixels across.
TEST_F(LevelSelectShaderPixelsGpu, GlassShellToneMapsTheLayerBehindItThroughItsStripes) {
    constexpr std::uint32_t kLayerSide = kSide;
    gpu::DecodedImage layer{.width = kLayerSide, .height = kLayerSide};
    layer.rgba.resize(std::size_t(kLayerSide) * kLayerSide * 4);
    auto layer_bytes = [](std::uint32_t tx, std::uint32_t ty) {
        return std::array<int, 3>{int(20 + 2 * tx), int(20 + 2 * ty), 140};
    };
    for (std::uint32_t ty = 0; ty < kLayerSide; ++ty) {
        for (std::uint32_t tx = 0; tx < kLayerSide; ++tx) {
            const auto bytes = layer_bytes(tx, ty);
            std::uint8_t* texel = &layer.rgba[(std::size_t(ty) * kLayerSide + tx) * 4];
            for (int c = 0; c < 3; ++c)
                texel[c] = std::uint8_t(bytes[c]);
            texel[3] = 255;
        }
    }
    auto texture = gpu::create_texture(gpu().device,
                                       {.label = "Test Blurred Layer",
                                        .width = kLayerSide,
                                        .height = kLayerSide,
                                        .format = kSrgbFormat,
                                        .usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst});
    gpu::write_texture(gpu().queue, texture, layer);
    auto view = gpu::create_view(texture);

    const Vec2 centre{float(-0.1414 / 2), float(0.1414 / 2)};
    const double red[3] = {0.610496, 0.107023, 0.152926}, blue[3] = {0.024158, 0.181164, 0.462077};
    const double node_ambient[3] = {0.03, 0.03, 0.06};
    const double bounds[] = {0.064, 0.130, 0.614, 0.725, 0.795};
    for (float hovered : {0.0f, 1.0f}) {
        SCOPED_TRACE(hovered ? "hovered" : "not hovered");
        LevelSelectUniforms u;
        u.scale = 1.2f;
        u.aspect_ratio = 1.0f;
        u.pan = {-centre.x * u.scale, -centre.y * u.scale};
        u.mouse_position = pointer_behind(centre);
        LevelInstance level;
        level.hovered = hovered;
        const gpu::Image image =
            draw_machine("Level select level shell frag shader", shell_fragment_wgsl(), u, level, &view);
        ASSERT_EQ(image.width, kSide);
        const int shift_x = int(std::lround(-kAwayNormal[0] * 5 * u.scale));
        const int shift_y = int(std::lround(-kAwayNormal[1] * 5 * u.scale));
        ASSERT_EQ(shift_x, 2);
        ASSERT_EQ(shift_y, -4);
        const double exposure = 1.5 + 2 * hovered;
        std::size_t in_stripes = 0, in_gaps = 0;
        double brightest = 0;
        for (std::uint32_t y = 0; y < kSide; ++y) {
            for (std::uint32_t x = 0; x < kSide; ++x) {
                const int tx = int(x) + shift_x, ty = int(y) + shift_y;
                if (tx < 0 || ty < 0 || tx >= int(kLayerSide) || ty >= int(kLayerSide))
                    continue;  // behind the glass lies what is off the layer
                const double px = (ndc_x(x) - u.pan.x) / u.scale, py = (ndc_y(y) - u.pan.y) / u.scale;
                const double g = (px - py + 1.414) / (2 * 1.414);
                if (std::any_of(std::begin(bounds), std::end(bounds),
                                [&](double b) { return std::abs(g - b) < 0.01; }))
                    continue;
                const bool stripe = (g >= 0.064 && g <= 0.130) || (g >= 0.614 && g <= 0.725) || g >= 0.795;
                (stripe ? in_stripes : in_gaps)++;
                const double* colour = stripe ? red : blue;
                const auto behind = layer_bytes(std::uint32_t(tx), std::uint32_t(ty));
                const auto actual = image.at(x, y);
                for (int c = 0; c < 3; ++c) {
                    const double ambient = node_ambient[c] * (1 + 2 * hovered);
                    const double lit =
                        exposure * (0.05 * ambient * colour[c] + 0.95 * srgb_decode(behind[c]) * colour[c]);
                    brightest = std::max(brightest, lit);
                    ASSERT_NEAR(int(actual[c]), srgb_byte(tone_map(lit)), 1)
                        << "channel " << c << " at " << x << "," << y << " (g = " << g << ", c = " << lit
                        << ")";
                }
                ASSERT_EQ(actual[3], 255) << x << "," << y;
            }
        }
        EXPECT_GT(in_stripes, kSide * kSide / 8);
        EXPECT_GT(in_gaps, kSide * kSide / 8);
        if (hovered > 0) {
            EXPECT_GT(brightest, 1.2) << "the hovered glass should reach past 1 before the tone map";
        }
    }
}

}  // namespace
}  // namespace gf::game
