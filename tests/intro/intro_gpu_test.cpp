// The intro scene on the GPU adapter: the strand records the compute pass writes (finite everywhere, one
// unbroken chain per strand, rooted on its grid point), the picture at the first frame, copper exactly
// where the strands' segments project, the prompt's golden image, the blit into the area's physical
// pixels at a scale factor of 2, and framebuffers made once per size. Any validation error fails the
// test that caused it.
#include "intro/intro_frame.h"
#include "intro/intro_primitive.h"
#include "intro/intro_scene_pipeline.h"
#include "intro/intro_shaders.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/readback.h"
#include "platform/gpu/render_pass.h"
#include "platform/gpu/validated_gpu_test.h"
#include "platform/gpu/wgsl.h"
#include "strand_reference.h"
#include "support/golden.h"
#include "support/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace gf::intro {
namespace {

using namespace std::chrono_literals;

// The game's frames are sRGB, as here.
constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_RGBA8UnormSrgb;
const Instant kStart = Instant{} + 1000s;

struct Segment {
    float start_position[3], pad0;
    float start_normal[3], pad1;
    float start_bitangent[3], pad2;
    float end_position[3], pad3;
    float end_normal[3], pad4;
    float end_bitangent[3], pad5;
    float colour[3];
    float radius;
};
static_assert(sizeof(Segment) == kStrandRecordBytes);

IntroState at_phase(std::uint8_t phase, std::chrono::milliseconds into,
                    std::chrono::milliseconds since_start) {
    IntroState intro = IntroState::begin(kStart);
    intro.phase = phase;
    intro.phase_started_at = kStart + since_start - into;
    return intro;
}

class IntroGpuTest : public test::ValidatedGpuTest {
  protected:
    IntroScenePipeline& scene() {
        if (!scene_)
            scene_.emplace(IntroScenePipeline::create(gpu().device, kFormat));
        return *scene_;
    }

    // Runs the compute pass for `frame` and reads every segment record back.
    std::vector<Segment> strands(const IntroFrame& frame) {
        const IntroPipeline& p = scene().scene;
        p.write_tube_uniforms(gpu().queue, frame.tube_uniforms);
        constexpr std::uint64_t bytes = std::uint64_t{kStrandInstances} * kStrandRecordBytes;
        WGPUBufferDescriptor descriptor = WGPU_BUFFER_DESCRIPTOR_INIT;
        descriptor.label = gpu::string_view("Strand Readback Buffer");
        descriptor.usage = WGPUBufferUsage_CopyDst | WGPUBufferUsage_MapRead;
        descriptor.size = bytes;
        auto readback = gpu::Buffer::acquire(wgpuDeviceCreateBuffer(gpu().device.get(), &descriptor));
        gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) {
            p.dispatch_noodles(encoder);
            wgpuCommandEncoderCopyBufferToBuffer(encoder, p.noodle_instance_buffer.get(), 0, readback.get(),
                                                 0, bytes);
        });
        bool mapped = false;
        WGPUFuture future = wgpuBufferMapAsync(
            readback.get(), WGPUMapMode_Read, 0, bytes,
            WGPUBufferMapCallbackInfo{
                .nextInChain = nullptr,
                .mode = WGPUCallbackMode_WaitAnyOnly,
                .callback = [](WGPUMapAsyncStatus status, WGPUStringView, void* done,
                               void*) { *static_cast<bool*>(done) = status == WGPUMapAsyncStatus_Success; },
                .userdata1 = &mapped,
                .userdata2 = nullptr});
        EXPECT_TRUE(gpu().wait(future));
        EXPECT_TRUE(mapped);
        std::vector<Segment> out(kStrandInstances);
        if (!mapped)
            return out;
        std::memcpy(out.data(), wgpuBufferGetConstMappedRange(readback.get(), 0, bytes), bytes);
        wgpuBufferUnmap(readback.get());
        return out;
    }

    // The scene resolved at `width` by `height` (no blit).
    gpu::Image picture(const IntroFrame& frame, std::uint32_t width, std::uint32_t height) {
        IntroScenePipeline& s = scene();
        s.scene.write_tube_uniforms(gpu().queue, frame.tube_uniforms);
        s.prepare(gpu().device, gpu().queue, {0, 0, float(width), float(height)}, frame.uniforms,
                  frame.bones);
        auto target =
            gpu::create_offscreen_target(gpu(), {.width = width, .height = height, .format = kFormat});
        EXPECT_TRUE(target) << target.error();
        gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) {
            s.render(encoder, target->colour_view.get(), {0, 0, float(width), float(height)});
        });
        auto image = gpu::read_texture(gpu(), s.targets.resolve_target, width, height);
        EXPECT_TRUE(image) << image.error();
        return image ? *image : gpu::Image{};
    }

    std::optional<IntroScenePipeline> scene_;
};

bool finite(const float* v, int n) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i]))
            return false;
    }
    return true;
}
float length3(const float* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST_F(IntroGpuTest, StrandRecordsAreFiniteUnbrokenChainsFromTheirRoots) {
    struct Row {
        const char* what;
        IntroState intro;
        Instant now;
    };
    const Row rows[] = {
        {"the first frame", IntroState::begin(kStart), kStart},
        {"phase 1 overshoot", at_phase(1, 5500ms, 5500ms), kStart + 5500ms},
        {"the prompt", at_phase(2, 3000ms, 11500ms), kStart + 11500ms},
        {"mid second passage", at_phase(3, 1250ms, 20000ms), kStart + 20000ms},
        {"phase 4", at_phase(4, 750ms, 33000ms), kStart + 33000ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto frame = intro_frame(row.intro, 320, 180, row.now);
        ASSERT_TRUE(frame);
        const std::vector<Segment> segments = strands(*frame);
        std::size_t bad = 0;
        for (const Segment& s : segments) {
            const bool ok = finite(s.start_position, 3) && finite(s.start_normal, 3) &&
                            finite(s.start_bitangent, 3) && finite(s.end_position, 3) &&
                            finite(s.end_normal, 3) && finite(s.end_bitangent, 3) &&
                            std::abs(length3(s.end_normal) - 1.0f) < 1e-3f &&
                            std::abs(length3(s.end_bitangent) - 1.0f) < 1e-3f && s.radius == 0.01f;
            bad += ok ? 0 : 1;
        }
        EXPECT_EQ(bad, 0u) << "records with a NaN, an infinity or a frame axis that is not of unit length";

        for (std::uint32_t strand = 0; strand < kStrandsPerSide * kStrandsPerSide; ++strand) {
            const Segment& first = segments[strand * kSegmentsPerStrand];
            const float x = float(strand % kStrandsPerSide) * 0.1f,
                        z = float(strand / kStrandsPerSide) * 0.1f;
            ASSERT_EQ(first.start_position[0], x) << strand;
            ASSERT_EQ(first.start_position[1], 0.0f) << strand;
            ASSERT_EQ(first.start_position[2], z) << strand;
            for (std::uint32_t i = 1; i < kSegmentsPerStrand; ++i) {
                const Segment& prev = segments[strand * kSegmentsPerStrand + i - 1];
                const Segment& next = segments[strand * kSegmentsPerStrand + i];
                ASSERT_EQ(std::memcmp(prev.end_position, next.start_position, 12), 0)
                    << strand << " segment " << i;
                ASSERT_EQ(std::memcmp(prev.end_normal, next.start_normal, 12), 0)
                    << strand << " segment " << i;
            }
        }
    }
}

TEST_F(IntroGpuTest, StrandRootedUnderTheSphereIsFiniteAndRises) {
    // Strand (16, 16) has its root at (1.6, 0, 1.6), straight under the sphere's centre: the flow there
    // has no sideways direction.
    const auto frame = intro_frame(at_phase(2, 3000ms, 11500ms), 320, 180, kStart + 11500ms);
    ASSERT_TRUE(frame);
    const std::vector<Segment> segments = strands(*frame);
    const std::uint32_t strand = 16 * kStrandsPerSide + 16;
    const Segment& last = segments[strand * kSegmentsPerStrand + kSegmentsPerStrand - 1];
    ASSERT_TRUE(finite(last.end_position, 3));
    EXPECT_GT(last.end_position[1], 0.0f) << "the flow runs upwards";
}

// Every segment of five strands (the grid's four corners and one near its middle) at three instants
// against the compute steps worked out on the processor. The GPU computes in single precision, and the
// flow amplifies a rounding along a strand, the more so near the sphere; the same steps in single and
// double precision on the processor measure that amplification for each strand, and the tolerance is
// ten times it (at least 1e-4, a few single-precision steps of the strand's coordinates). A sign, a
// weight or an offset wrong in any step moves a strand far beyond it within a few segments.
TEST_F(IntroGpuTest, StrandsFollowTheComputeStepsWorkedOutOnTheProcessor) {
    struct Row {
        const char* what;
        IntroState intro;
        Instant now;
    };
    const Row rows[] = {
        {"phase 1 overshoot", at_phase(1, 5500ms, 5500ms), kStart + 5500ms},
        {"mid second passage", at_phase(3, 1250ms, 20000ms), kStart + 20000ms},
        {"phase 4", at_phase(4, 750ms, 33000ms), kStart + 33000ms},
    };
    const std::uint32_t last = kStrandsPerSide - 1;
    const std::array<std::array<std::uint32_t, 2>, 5> picked = {
        {{0, 0}, {last, 0}, {0, last}, {last, last}, {15, 15}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto frame = intro_frame(row.intro, 320, 180, row.now);
        ASSERT_TRUE(frame);
        const std::vector<Segment> segments = strands(*frame);
        for (const auto& [x, y] : picked) {
            SCOPED_TRACE("strand " + std::to_string(x) + "," + std::to_string(y));
            const auto exact = reference::strand<double>(frame->tube_uniforms, x, y);
            const auto single = reference::strand<float>(frame->tube_uniforms, x, y);
            auto fields = [](const auto& s) {
                return std::array{s.start_position, s.start_normal, s.start_binormal,
                                  s.end_position,   s.end_normal,   s.end_binormal};
            };
            double spread = 0;
            for (std::size_t i = 0; i < exact.size(); ++i) {
                const auto e = fields(exact[i]);
                const auto f = fields(single[i]);
                for (std::size_t v = 0; v < e.size(); ++v)
                    spread = std::max({spread, std::abs(e[v].x - f[v].x), std::abs(e[v].y - f[v].y),
                                       std::abs(e[v].z - f[v].z)});
            }
            const double tolerance = std::max(1e-4, 10 * spread);
            EXPECT_LT(tolerance, 0.01) << "the reference itself is too sensitive to judge this strand";
            const std::uint32_t strand_index = y * kStrandsPerSide + x;
            for (std::uint32_t i = 0; i < kSegmentsPerStrand; ++i) {
                const Segment& g = segments[strand_index * kSegmentsPerStrand + i];
                const float* gpu_fields[] = {g.start_position, g.start_normal, g.start_bitangent,
                                             g.end_position,   g.end_normal,   g.end_bitangent};
                const auto e = fields(exact[i]);
                for (std::size_t v = 0; v < e.size(); ++v) {
                    const double want[3] = {e[v].x, e[v].y, e[v].z};
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_NEAR(gpu_fields[v][c], want[c], tolerance)
                            << "segment " << i << " field " << v << " component " << c;
                    }
                }
            }
        }
    }
}

TEST_F(IntroGpuTest, FirstFrameIsTheBackgroundAlone) {
    // No noise yet: the segments have no length, and the character has no size.
    const auto frame = intro_frame(IntroState::begin(kStart), 320, 180, kStart);
    ASSERT_TRUE(frame);
    const gpu::Image image = picture(*frame, 320, 180);
    ASSERT_EQ(image.pixels.size(), 320u * 180u * 4u);
    std::size_t other = 0;
    for (std::uint32_t y = 0; y < 180; ++y) {
        for (std::uint32_t x = 0; x < 320; ++x) {
            // (0.002, 0.002, 0.004) encoded as sRGB: 12.92 × 0.002 × 255 = 6.6, and 13.2 for 0.004.
            const auto p = image.at(x, y);
            if (p[0] != 7 || p[1] != 7 || p[2] != 13 || p[3] != 255)
                ++other;
        }
    }
    EXPECT_EQ(other, 0u);
}

// Where a world point lands in a picture of `width` by `height` (y down).
std::array<float, 2> pixel_of(const std::array<float, 16>& m, std::array<float, 3> p, float width,
                              float height) {
    float c[4];
    for (int row = 0; row < 4; ++row)
        c[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    return {(c[0] / c[3] * 0.5f + 0.5f) * width, (0.5f - c[1] / c[3] * 0.5f) * height};
}

// Brighter than the background and red above all: the lit copper, also where a strand covers only
// part of a pixel.
bool copper(std::array<std::uint8_t, 4> p) {
    return p[0] >= 16 && p[0] > p[1] + 6 && p[0] > p[2];
}

TEST_F(IntroGpuTest, StrandsDrawCopperWhereTheirSegmentsProjectAndNowhereElse) {
    // Phase 1 at 2 s: the strands already flow (noise strength 1.5·tanh 1) and the character has no
    // size yet, so every coloured pixel is a strand.
    const auto frame = intro_frame(at_phase(1, 2000ms, 2000ms), 320, 180, kStart + 2000ms);
    ASSERT_TRUE(frame);
    const std::vector<Segment> segments = strands(*frame);
    const gpu::Image image = picture(*frame, 320, 180);
    ASSERT_EQ(image.width, 320u);

    // Projected on the processor through the strands' camera: every pixel within 3 of a segment's
    // start, middle or end may show copper; a segment in view must show it within 2 pixels.
    const auto camera = frame->tube_uniforms.camera;
    std::vector<bool> near(320 * 180, false);
    int in_view = 0, seen = 0;
    for (std::size_t n = 0; n < segments.size(); ++n) {
        const Segment& s = segments[n];
        for (float w : {0.0f, 0.5f, 1.0f}) {
            std::array<float, 3> p;
            for (int k = 0; k < 3; ++k)
                p[k] = s.start_position[k] * (1 - w) + s.end_position[k] * w;
            const auto at = pixel_of(camera, p, 320, 180);
            for (int dy = -3; dy <= 3; ++dy) {
                for (int dx = -3; dx <= 3; ++dx) {
                    const int x = int(at[0]) + dx, y = int(at[1]) + dy;
                    if (x >= 0 && x < 320 && y >= 0 && y < 180)
                        near[y * 320 + x] = true;
                }
            }
            if (w != 0.5f || n % 37 != 0 || at[0] < 2 || at[0] > 317 || at[1] < 2 || at[1] > 177)
                continue;
            ++in_view;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy) {
                for (int dx = -2; dx <= 2 && !found; ++dx) {
                    found = copper(image.at(std::uint32_t(int(at[0]) + dx), std::uint32_t(int(at[1]) + dy)));
                }
            }
            seen += found ? 1 : 0;
        }
    }
    ASSERT_GT(in_view, 100) << "the strands rise into the picture";
    EXPECT_GE(seen, in_view * 9 / 10) << seen << " of " << in_view << " segments in view show copper";
    int copper_pixels = 0, stray = 0;
    for (std::uint32_t y = 0; y < 180; ++y) {
        for (std::uint32_t x = 0; x < 320; ++x) {
            if (!copper(image.at(x, y)))
                continue;
            ++copper_pixels;
            stray += near[y * 320 + x] ? 0 : 1;
        }
    }
    EXPECT_GT(copper_pixels, 500);
    EXPECT_LE(stray, copper_pixels / 100) << stray << " copper pixels lie away from every segment";
}

TEST_F(IntroGpuTest, PromptFrameMatchesItsGolden) {
    const auto frame = intro_frame(at_phase(2, 3000ms, 11500ms), 320, 180, kStart + 11500ms);
    ASSERT_TRUE(frame);
    const gpu::Image image = picture(*frame, 320, 180);
    const std::string mismatch =
        test::compare_with_golden(image, gf::test::source_path("tests/intro/golden/intro_prompt_320x180.png"),
                                  {.max_difference = 64, .mean_difference = 1.5});
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

TEST_F(IntroGpuTest, PrimitiveBlitsIntoItsAreaInPhysicalPixelsAndNowhereElse) {
    // A window at scale 2: the widget's logical bounds (20, 10, 160, 90) are (40, 20, 320, 180) on the
    // frame of 400 by 220 pixels.
    gpu::DeviceWgslValidator validator(gpu());
    ui::Storage storage;
    const ui::PrepareContext context{gpu().device, gpu().queue, kFormat, gpu(), validator};
    const auto frame = intro_frame(IntroState::begin(kStart), 160, 90, kStart);
    ASSERT_TRUE(frame);
    IntroPrimitive primitive(*frame);
    primitive.prepare(context, storage, {20, 10, 160, 90}, {400, 220, 2.0f});
    const IntroScenePipeline* s = storage.find<IntroScenePipeline>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->targets.width, 320u);
    EXPECT_EQ(s->targets.height, 180u);

    auto target = gpu::create_offscreen_target(gpu(), {.width = 400, .height = 220, .format = kFormat});
    ASSERT_TRUE(target) << target.error();
    auto image = gpu::render_offscreen(
        gpu(), *target, {.clear = {1, 0, 1, 1}, .after = [&](WGPUCommandEncoder encoder) {
                             primitive.render(encoder, storage, target->colour_view.get(), {0, 0, 400, 220});
                         }});
    ASSERT_TRUE(image) << image.error();
    auto inside = [](std::array<std::uint8_t, 4> p) { return p[0] == 7 && p[1] == 7 && p[2] == 13; };
    auto magenta = [](std::array<std::uint8_t, 4> p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; };
    EXPECT_TRUE(magenta(image->at(39, 100)));
    EXPECT_TRUE(inside(image->at(40, 20)));
    EXPECT_TRUE(inside(image->at(200, 110)));
    EXPECT_TRUE(inside(image->at(359, 199)));
    EXPECT_TRUE(magenta(image->at(360, 100)));
    EXPECT_TRUE(magenta(image->at(200, 19)));
    EXPECT_TRUE(magenta(image->at(200, 200)));
}

TEST_F(IntroGpuTest, FramebuffersAreMadeOncePerSize) {
    IntroScenePipeline& s = scene();
    const auto frame = intro_frame(IntroState::begin(kStart), 1600, 900, kStart);
    ASSERT_TRUE(frame);
    EXPECT_EQ(s.target_builds, 0u);
    EXPECT_EQ(s.targets.width, 1u) << "1 by 1 at creation";
    s.prepare(gpu().device, gpu().queue, {0, 0, 1600, 900}, frame->uniforms, frame->bones);
    s.prepare(gpu().device, gpu().queue, {0, 0, 1600.4f, 900.2f}, frame->uniforms, frame->bones);
    EXPECT_EQ(s.target_builds, 1u);
    s.prepare(gpu().device, gpu().queue, {0, 0, 1920, 1080}, frame->uniforms, frame->bones);
    s.prepare(gpu().device, gpu().queue, {0, 0, 1920, 1080}, frame->uniforms, frame->bones);
    EXPECT_EQ(s.target_builds, 2u);
    EXPECT_EQ(s.targets.width, 1920u);
    EXPECT_EQ(s.targets.height, 1080u);
    // A minimised area keeps what it has and draws nothing.
    s.prepare(gpu().device, gpu().queue, {0, 0, 1920, 0}, frame->uniforms, frame->bones);
    EXPECT_EQ(s.target_builds, 2u);
    EXPECT_FALSE(s.drawable());
}

}  // namespace
}  // namespace gf::intro
