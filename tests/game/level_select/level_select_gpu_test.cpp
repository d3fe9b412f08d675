// The level select on lavapipe: every WGSL text through the compiler, every pipeline built without a
// validation error, the preview rules, the buffer limits, and a frame of the embedded world with the
// player's stored solutions on the machines' screens, against a golden image.
#include "game/level_select/render/level_select_pipeline.h"
#include "game/level_select/render/level_select_primitive.h"
#include "game/level_select/render/level_select_shaders.h"
#include "level_select_world.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/readback.h"
#include "platform/gpu/validated_gpu_test.h"
#include "platform/gpu/wgsl.h"
#include "support/golden.h"
#include "support/paths.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>

namespace gf::game {
namespace {

using namespace std::chrono_literals;
const Instant kT0 = Instant{} + 5000s;
constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_RGBA8UnormSrgb;
constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 360;

class LevelSelectGpuTest : public test::ValidatedGpuTest {
  protected:
    LevelSelectPipeline& set() {
        if (!set_)
            set_ = std::make_unique<LevelSelectPipeline>(
                LevelSelectPipeline::create(gpu().device, gpu().queue, kFormat));
        return *set_;
    }

    // The embedded world, every level open and solved, the view framing the whole map.
    static LevelSelectState solved_world() {
        LevelSelectState state =
            LevelSelectState::create(test_world::embedded_world(), test_world::all_open(true, kT0), kT0);
        auto* free = state.view.free_placement();
        EXPECT_NE(free, nullptr);
        // The view's own form: pan (p.x, p.y) and zoom z give the shaders pan (p.x / a, p.y), zoom z · a.
        const float a = 16.0f / 9.0f;
        if (free != nullptr)
            *free = nodes::view_mode::Free{Vec2{kPan.x * a, kPan.y}, kZoom / a};
        return state;
    }

    // The scene drawn at `now` into a target of the given size (the fixture's small one by default).
    gpu::Image draw(const LevelSelectScene& scene, Instant now, std::uint32_t width = kWidth,
                    std::uint32_t height = kHeight) {
        LevelSelectPipeline& s = set();
        s.surfaces.resize(gpu().device, width, height);
        EXPECT_TRUE(s.update_previews(gpu().device, gpu().queue, scene.creation_time, scene.preview_shaders));
        const auto frame = level_select_frame(scene, width, height, now);
        EXPECT_TRUE(s.prepare(gpu().queue, frame.uniforms, scene.nodes, scene.links, scene.messages,
                              frame.character, frame.bones, frame.tubes, scene.running));
        auto target = offscreen(width, height);
        if (!target)
            return {};
        gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) {
            s.render(target->colour_view.get(), encoder, {0, 0, float(width), float(height)},
                     scene.ribbon_position.has_value());
        });
        return read(*target);
    }

    // The scene as the renderer draws the level select's primitive at `now`, with the pipeline set
    // that `storage` holds (made on its first frame).
    gpu::Image draw_primitive(ui::Storage& storage, const LevelSelectScene& scene, Instant now,
                              std::uint32_t width, std::uint32_t height) {
        LevelSelectPrimitive primitive(scene, now);
        gpu::DeviceWgslValidator validator(gpu());
        const ui::PrepareContext context{gpu().device, gpu().queue, kFormat, gpu(), validator};
        primitive.prepare(context, storage, Rect{0, 0, float(width), float(height)},
                          ui::Viewport{width, height, 1.0f});
        auto target = offscreen(width, height);
        if (!target)
            return {};
        gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) {
            primitive.render(encoder, storage, target->colour_view.get(),
                             ui::ClipBounds{0, 0, width, height});
        });
        return read(*target);
    }

    std::optional<gpu::OffscreenTarget> offscreen(std::uint32_t width, std::uint32_t height) {
        auto target =
            gpu::create_offscreen_target(gpu(), {.width = width, .height = height, .format = kFormat});
        EXPECT_TRUE(target) << target.error();
        return target ? std::optional(std::move(*target)) : std::nullopt;
    }

    gpu::Image read(const gpu::OffscreenTarget& target) {
        auto image = gpu::read_texture(gpu(), target.colour, target.width, target.height);
        EXPECT_TRUE(image) << image.error();
        return image ? std::move(*image) : gpu::Image{};
    }

    // Where the map point p lands in the image, by the map projection at no flight:
    // clip = p · s · (1, a, 1) + (pan, 0), w = 1 − 0.3 · p.z · s.
    static std::pair<std::uint32_t, std::uint32_t> pixel_of(float x, float y, float z) {
        const float s = 1.0f / kZoom;
        const float a = float(kWidth) / float(kHeight);
        const float w = 1.0f - 0.3f * z * s;
        const float nx = (x * s + kPan.x) / w;
        const float ny = (y * s * a + kPan.y) / w;
        return {static_cast<std::uint32_t>((nx + 1) * 0.5f * kWidth),
                static_cast<std::uint32_t>((1 - ny) * 0.5f * kHeight)};
    }

    static constexpr Vec2 kPan{-0.075f, -0.489f};
    static constexpr float kZoom = 10.0f;

  private:
    std::unique_ptr<LevelSelectPipeline> set_;
};

int difference(const gpu::Image& a, const gpu::Image& b, std::uint32_t x, std::uint32_t y) {
    int d = 0;
    for (int c = 0; c < 3; ++c)
        d = std::max(d, std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c])));
    return d;
}

TEST_F(LevelSelectGpuTest, EveryShaderTextCompiles) {
    gpu::DeviceWgslValidator validator(gpu());
    const std::pair<const char*, std::function<std::string()>> texts[] = {
        {"level vertex", level_vertex_wgsl},
        {"inner bitz", inner_bitz_fragment_wgsl},
        {"shell", shell_fragment_wgsl},
        {"lights", lights_fragment_wgsl},
        {"wires", wires_fragment_wgsl},
        {"screen", screen_fragment_wgsl},
        {"link vertex", link_vertex_wgsl},
        {"link fragment", link_fragment_wgsl},
        {"begin", begin_wgsl},
        {"scene display", scene_display_wgsl},
        {"tape", tape_wgsl},
        {"buttons", buttons_wgsl},
        {"noise", noise_wgsl},
        {"message box", message_box_wgsl},
        {"preview vertex", preview_vertex_wgsl},
        {"ribbon compute", ribbon_compute_wgsl},
        {"ribbon vertex", ribbon_vertex_wgsl},
    };
    for (const auto& [name, text] : texts) {
        auto checked = validator.validate(text());
        EXPECT_TRUE(checked) << name << ": " << (checked ? "" : checked.error());
    }
}

TEST_F(LevelSelectGpuTest, EveryPipelineBuildsWithoutValidationErrors) {
    // A pipeline the device refuses still comes back as an object: the refusal is a validation error,
    // which fails the test here, in the creation's own scope.
    expect_no_gpu_errors();
    LevelSelectPipeline& s = set();
    expect_no_gpu_errors();
    // Each layer has its own pipeline: no slot left empty or sharing another's object.
    const std::vector<const void*> pipelines{
        s.inner_bitz_pipeline.get(),    s.shell_pipeline.get(),         s.lights_pipeline.get(),
        s.wires_pipeline.get(),         s.screen_pipeline.get(),        s.begin_pipeline.get(),
        s.display_pipeline.get(),       s.tape_pipeline.get(),          s.buttons_pipeline.get(),
        s.noise_pipeline.get(),         s.link_pipeline.get(),          s.message_box_pipeline.get(),
        s.ribbon_render_pipeline.get(), s.ribbon_compute_pipeline.get()};
    for (std::size_t i = 0; i < pipelines.size(); ++i) {
        EXPECT_NE(pipelines[i], nullptr) << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(pipelines[i], pipelines[j]) << i << " and " << j;
    }
    // No previews before the first list of them.
    EXPECT_FALSE(s.preview_pipelines.has_value());
}

TEST_F(LevelSelectGpuTest, PreviewsAreRebuiltOnlyForANewState) {
    LevelSelectState state = solved_world();
    const auto& previews = state.preview_shaders;
    ASSERT_EQ(previews.size(), 7u);
    LevelSelectPipeline& s = set();
    ASSERT_TRUE(s.update_previews(gpu().device, gpu().queue, kT0, previews));
    ASSERT_TRUE(s.preview_pipelines);
    ASSERT_EQ(s.preview_pipelines->size(), 7u);
    const WGPURenderPipeline first = (*s.preview_pipelines)[0].pipeline.get();
    ASSERT_TRUE(s.update_previews(gpu().device, gpu().queue, kT0, previews));
    EXPECT_EQ((*s.preview_pipelines)[0].pipeline.get(), first);
    ASSERT_TRUE(s.update_previews(gpu().device, gpu().queue, kT0 + 1s, {}));
    EXPECT_TRUE(s.preview_pipelines->empty());
}

TEST_F(LevelSelectGpuTest, APreviewTheCompilerRefusesIsLeftOutAndTheOthersKeepTheirSlots) {
    LevelSelectState state = solved_world();
    std::vector<PreviewShaderInstance> previews(state.preview_shaders.begin(),
                                                state.preview_shaders.begin() + 3);
    previews[1].wgsl =
        std::make_shared<const std::string>("@fragment fn fs_main() -> @location(0) vec4<f32> { return x; }");
    gpu::DeviceWgslValidator validator(gpu());
    LevelSelectPipeline& s = set();
    ASSERT_TRUE(s.update_previews(gpu().device, gpu().queue, kT0, previews, &validator));
    ASSERT_EQ(s.preview_pipelines->size(), 2u);
    EXPECT_EQ((*s.preview_pipelines)[0].slot, 0u);
    EXPECT_EQ((*s.preview_pipelines)[1].slot, 2u);
}

TEST_F(LevelSelectGpuTest, MoreThan256PreviewsAreRefusedBeforeAnythingIsWritten) {
    LevelSelectState state = solved_world();
    LevelSelectPipeline& s = set();
    ASSERT_TRUE(s.update_previews(gpu().device, gpu().queue, kT0, state.preview_shaders));
    std::vector<PreviewShaderInstance> many(257, state.preview_shaders[0]);
    auto refused = s.update_previews(gpu().device, gpu().queue, kT0 + 1s, many);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().count, 257u);
    EXPECT_NE(describe(refused.error()).find("257"), std::string::npos);
    // The old set stays, under its own identity.
    EXPECT_EQ(s.preview_pipelines->size(), 7u);
    EXPECT_EQ(s.preview_set_id, kT0);
    many.resize(256);
    EXPECT_TRUE(s.update_previews(gpu().device, gpu().queue, kT0 + 2s, many));
    EXPECT_EQ(s.preview_pipelines->size(), 256u);
}

TEST_F(LevelSelectGpuTest, MoreThan256LevelsTubesOrBoxesFailThePrepare) {
    LevelSelectPipeline& s = set();
    const LevelSelectFrame frame = level_select_frame(LevelSelectScene{}, kWidth, kHeight, kT0);
    std::vector<LevelInstance> levels(256);
    std::vector<nodes::LinkInstance> links(256);
    std::vector<MessageBoxInstance> boxes(256);
    auto prepare = [&] {
        return s.prepare(gpu().queue, frame.uniforms, levels, links, boxes, frame.character, frame.bones,
                         frame.tubes, false);
    };
    EXPECT_TRUE(prepare());
    levels.resize(257);
    EXPECT_FALSE(prepare());
    levels.resize(1);
    links.resize(257);
    EXPECT_FALSE(prepare());
    links.resize(1);
    boxes.resize(257);
    EXPECT_FALSE(prepare());
}

TEST_F(LevelSelectGpuTest, EmbeddedWorldShowsEachMachineWithItsPreview) {
    const LevelSelectState state = solved_world();
    const LevelSelectScene scene =
        draw_level_select(state, Rect{0, 0, float(kWidth), float(kHeight)}, kT0 + 2s);
    ASSERT_NEAR(scene.pan.x, kPan.x, 1e-6f);
    ASSERT_NEAR(scene.pan.y, kPan.y, 1e-6f);
    ASSERT_NEAR(scene.zoom, kZoom, 1e-5f);
    const gpu::Image with = draw(scene, kT0 + 2s);
    expect_no_gpu_errors();

    // The same frame without previews (a different state identity, so the set is rebuilt empty).
    LevelSelectScene bare = scene;
    bare.preview_shaders.clear();
    bare.creation_time = kT0 + 1s;
    const gpu::Image without = draw(bare, kT0 + 2s);
    expect_no_gpu_errors();
    ASSERT_EQ(with.width, kWidth);
    ASSERT_EQ(without.width, kWidth);

    // Each preview's centre: the machine's screen offset (−0.56828, 0.050985, −0.047155) from its level.
    for (const PreviewShaderInstance& preview : scene.preview_shaders) {
        const auto [x, y] =
            pixel_of(preview.position.x - 0.56828f, preview.position.y + 0.050985f, -0.047155f);
        SCOPED_TRACE(testing::Message() << "level at (" << preview.position.x << ", " << preview.position.y
                                        << "), pixel (" << x << ", " << y << ")");
        ASSERT_LT(x, kWidth);
        ASSERT_LT(y, kHeight);
        EXPECT_GT(difference(with, without, x, y), 8);
    }
    // Far from every level, the previews change nothing.
    EXPECT_LE(difference(with, without, 5, kHeight / 2), 2);

    const std::string failure = test::compare_with_golden(
        with,
        std::filesystem::path(gf::test::source_path("tests/game/level_select/golden/embedded_world.png")),
        {.max_difference = 40, .mean_difference = 1.0});
    EXPECT_TRUE(failure.empty()) << failure;
}

// The map's dialogue boxes use the level screen's box stage and model: the frame with one box differs
// from the frame without it only inside the box's rounded rectangle and its rim, and all of it is drawn.
// The rectangle is x = 0 .. width and y = 0 .. -height from the anchor (mirrored: 0.1 .. 1.1 widths);
// the rim of 2 px covers the stage's perspective (under 0.6 % of the distance from the centre).
TEST_F(LevelSelectGpuTest, DialogueBoxesDrawNothingOutsideTheirRectangles) {
    const LevelSelectState state = solved_world();
    const LevelSelectScene scene = draw_level_select(state, Rect{0, 0, float(kWidth), float(kHeight)}, kT0);
    const gpu::Image without = draw(scene, kT0);
    ASSERT_EQ(without.width, kWidth);
    // The dialogue layout's sizes: 400 px wide, 30 px a line at 1080 rows.
    const float width = 2.0f * 400 / 1920, line = 2.0f * 30 / 1080;
    struct Case {
        const char* name;
        MessageBoxInstance box;
    };
    const Case cases[] = {
        {"one line",
         {.position = {-0.8f, 0.9f},
          .dimensions = {width, line},
          .colour = {0.4f, 0.6f, 0.9f},
          .opacity = 1.0f,
          .flip = 0.0f}},
        {"three lines",
         {.position = {-0.8f, 0.9f},
          .dimensions = {width, 3 * line},
          .colour = {0.4f, 0.6f, 0.9f},
          .opacity = 1.0f,
          .flip = 0.0f}},
        {"mirrored",
         {.position = {-0.8f, 0.9f},
          .dimensions = {width, line},
          .colour = {1.0f, 0.3f, 1.0f},
          .opacity = 1.0f,
          .flip = 1.0f}},
    };
    const double rim = 2.0;
    const double corner = 0.025 * kHeight / 2;  // the model's corner radius, 0.025 clip units high
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelSelectScene boxed = scene;
        boxed.messages = {c.box};
        const gpu::Image with = draw(boxed, kT0);
        expect_no_gpu_errors();
        ASSERT_EQ(with.width, kWidth);
        const double x0 = c.box.position[0] + (c.box.flip > 0.5f ? 0.1 * c.box.dimensions[0] : 0.0);
        const double left = (x0 + 1) / 2 * kWidth, right = (x0 + c.box.dimensions[0] + 1) / 2 * kWidth;
        const double top = (1 - c.box.position[1]) / 2 * kHeight;
        const double bottom = (1 - c.box.position[1] + c.box.dimensions[1]) / 2 * kHeight;
        std::size_t outside = 0, inside = 0, inside_total = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                const bool differs =
                    difference(with, without, x, y) > 0 || with.at(x, y)[3] != without.at(x, y)[3];
                const bool in_rim =
                    cx > left - rim && cx < right + rim && cy > top - rim && cy < bottom + rim;
                const double nx = std::clamp(cx, left + corner, right - corner);
                const double ny = std::clamp(cy, top + corner, bottom - corner);
                if (std::hypot(cx - nx, cy - ny) < corner - rim) {
                    ++inside_total;
                    inside += differs ? 1 : 0;
                }
                outside += differs && !in_rim ? 1 : 0;
            }
        }
        EXPECT_EQ(outside, 0u) << "drawn outside the box";
        EXPECT_GT(inside_total, 0u);
        EXPECT_EQ(inside, inside_total) << "the box is not all drawn";
    }
}

TEST_F(LevelSelectGpuTest, FirstFrameOfAFlightDrawsTheStartMachineWithoutErrors) {
    LevelSelectState state = solved_world();
    state.transition_time = kT0 + 2s;
    state.transition_position = Vec2{1, 4};
    state.run_button_on = true;
    // The first frame (height_adjust 0, where the machine's slide is bounded), midway, and the end.
    for (auto since : {0ms, 1500ms, 3000ms}) {
        const LevelSelectScene scene =
            draw_level_select(state, Rect{0, 0, float(kWidth), float(kHeight)}, kT0 + 2s + since);
        ASSERT_TRUE(scene.ribbon_position);
        const gpu::Image image = draw(scene, kT0 + 2s + since);
        EXPECT_EQ(image.width, kWidth);
        expect_no_gpu_errors();
    }
}

TEST_F(LevelSelectGpuTest, LateInTheFlightTheStartMachineStandsBesideTheLevel) {
    LevelSelectState state = solved_world();
    state.transition_time = kT0;
    state.transition_position = Vec2{1, 4};
    state.run_button_on = false;
    const Instant now = kT0 + 2750ms;
    const LevelSelectScene scene = draw_level_select(state, Rect{0, 0, float(kWidth), float(kHeight)}, now);
    const gpu::Image flight = draw(scene, now);
    expect_no_gpu_errors();
    ASSERT_EQ(flight.width, kWidth);
    const std::string failure = test::compare_with_golden(
        flight, std::filesystem::path(gf::test::source_path("tests/game/level_select/golden/flight.png")),
        {.max_difference = 40, .mean_difference = 1.0});
    EXPECT_TRUE(failure.empty()) << failure;
}

}  // namespace
}  // namespace gf::game

namespace gf::game {
namespace {

// Pixels whose colour differs by more than `tolerance` in any channel.
std::size_t differing_pixels(const gpu::Image& a, const gpu::Image& b, int tolerance) {
    return test::pixel_difference(a, b, tolerance, 3).pixels;
}

// Once the camera has landed in a level, the strands flow on beneath the level screen and a frame
// carries nothing over from the frames before it: each frame of the primitive drawn by a renderer
// that has drawn the map all along is the frame that a renderer new to it draws at that very instant,
// thirty seconds after landing and after a new window size alike. Thirty seconds move the strands over
// a good part of the map (the machines, the start machine and the character stand still by then).
TEST_F(LevelSelectGpuTest, LandedStrandsFlowOnAndEachFrameStandsAlone) {
    LevelSelectState state = solved_world();
    state.transition_time = kT0;
    state.transition_position = Vec2{1, 4};
    struct Frame {
        const char* name;
        Instant now;
        std::uint32_t width;
        std::uint32_t height;
    };
    const Frame frames[] = {
        {"landed", kT0 + 4s, kWidth, kHeight},
        {"thirty seconds on", kT0 + 34s, kWidth, kHeight},
        {"a smaller window", kT0 + 35s, kWidth / 2, kHeight / 2},
    };
    ui::Storage all_along;
    std::vector<gpu::Image> continued;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        const LevelSelectScene scene =
            draw_level_select(state, Rect{0, 0, float(f.width), float(f.height)}, f.now);
        ASSERT_GE(scene.transition_time, 3.0f) << "the flight has not ended";
        continued.push_back(draw_primitive(all_along, scene, f.now, f.width, f.height));
        ui::Storage new_to_it;
        const gpu::Image own = draw_primitive(new_to_it, scene, f.now, f.width, f.height);
        expect_no_gpu_errors();
        ASSERT_EQ(continued.back().width, f.width);
        ASSERT_EQ(own.width, f.width);
        EXPECT_EQ(differing_pixels(continued.back(), own, 2), 0u);
    }
    EXPECT_GT(differing_pixels(continued[0], continued[1], 2), std::size_t{kWidth * kHeight / 100});
}

// The level screen's map button is drawn by the map beneath it: the start machine's "levels" label on
// the ribbon cable's socket, lit while the button is hovered. Where it lights up is where the editor
// hits it: with the scene square's centre C = (1392, 528) and half side 448 in a 1920 by 1080 window,
// the rectangle around C + 448 · (-1.1228, -0.43402) = (888.99, 333.56), half size 448 · (0.045,
// 0.144575) = (20.16, 64.77).
TEST_F(LevelSelectGpuTest, TheMapButtonLightsUpWhereTheLevelScreenHitsIt) {
    constexpr std::uint32_t width = 1920;
    constexpr std::uint32_t height = 1080;
    LevelSelectState state = solved_world();
    const Rect bounds{0, 0, float(width), float(height)};
    state.handle_event(world::level_select_action::Redraw{bounds}, kT0);
    const nodes::LevelSelectNode* first = state.levels.node_weight(0);
    ASSERT_NE(first, nullptr);
    state.handle_event(world::level_select_action::EnterLevel{first->world_index, first->position,
                                                              first->start, std::nullopt},
                       kT0);
    const Instant landed = kT0 + 4s;
    LevelSelectScene scene = draw_level_select(state, bounds, landed);
    ASSERT_GE(scene.transition_time, 3.0f) << "the flight has not ended";

    auto render = [&](std::uint8_t hovered) {
        scene.hovered_button = hovered;
        return draw(scene, landed, width, height);
    };
    const gpu::Image plain = render(0);
    const gpu::Image lit = render(3);
    expect_no_gpu_errors();
    ASSERT_EQ(lit.width, width);

    const float cx = 888.99f, cy = 333.56f, hx = 20.16f, hy = 64.77f;
    // The drawn label may reach past the rectangle by its rim and the perspective: a few pixels.
    const float slack = 4.0f;
    std::size_t inside = 0, outside = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            if (difference(plain, lit, x, y) <= 2)
                continue;
            const float dx = std::fabs(float(x) + 0.5f - cx);
            const float dy = std::fabs(float(y) + 0.5f - cy);
            if (dx < hx + slack && dy < hy + slack)
                ++inside;
            else
                ++outside;
        }
    }
    EXPECT_EQ(outside, 0u) << "lit outside the hit rectangle";
    // Most of the hit rectangle (40 by 130 pixels) lights up.
    EXPECT_GT(inside, std::size_t(0.6f * (2 * hx) * (2 * hy)));
}

}  // namespace
}  // namespace gf::game
