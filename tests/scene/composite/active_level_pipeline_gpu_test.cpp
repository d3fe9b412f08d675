// The level screen's pipeline set on the GPU: it builds and draws a small editor with its scene and
// dialogue boxes without one validation error; a window resize remakes only the surfaces; a new scene
// resolution replaces only the player's layer, once; boxes draw mirrored or not, and beyond the buffer
// only the newest are kept; a scene square reaching past the surfaces is clamped, never refused.
#include "scene/composite/active_level_pipeline.h"

#include "nodes/editor/editor_graph.h"
#include "nodes/pipeline/builders.h"
#include "platform/gpu/error_scope.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/readback.h"
#include "platform/gpu/render_pass.h"
#include "platform/gpu/wgsl.h"
#include "scene/scene.h"
#include "support/golden.h"
#include "support/gpu_fixture.h"

#include <gtest/gtest.h>

namespace gf::scene {
namespace {

constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_BGRA8UnormSrgb;
const Instant kT0{std::chrono::seconds(50)};

class ActiveLevelPipelineGpu : public test::GpuTest {
  protected:
    void SetUp() override {
        test::GpuTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        validator.emplace(gpu());
        nodes::ShaderNodeGraph graph = nodes::ShaderNodeGraph::create(kT0);
        nodes::NodeIndex add = graph.add_node(nodes::ShaderFunction::Add, -1.0f, 0.5f, kT0);
        EXPECT_TRUE(graph.connect(add, graph.output, 0).has_value());
        editor.emplace(nodes::EditorGraph::create(graph, {}, *validator, kT0));
        auto opened = Scene::create(*validator, graph.display_shader().wgsl, {}, 896, 896,
                                    std::vector<shaders::Bone>(shaders::kBonesPerCharacter), kT0);
        ASSERT_TRUE(opened) << opened.error();
        scene.emplace(std::move(*opened));
    }

    ActiveLevelPrimitive primitive(Rect square = {944, 80, 896, 896}, std::uint32_t resolution = 896) const {
        ActiveLevelPrimitive p;
        p.nodes = nodes::graph_primitive(*editor, kT0);
        p.scene = scene->primitive(kT0);
        p.uniforms.scale = 0.1f;
        p.uniforms.aspect_ratio = 16.0f / 9.0f;
        p.uniforms.scene_world_bottom_left = {3, -1};
        p.uniforms.scene_world_top_right = {5, 1};
        p.literals = editor->graph.literal_values();
        p.scene_bounds = square;
        p.scene_resolution = resolution;
        return p;
    }

    // One frame as the renderer runs it, into a fresh frame-sized target; the picture read back.
    gpu::Image frame(ActiveLevelPipeline& set, const ActiveLevelPrimitive& p, Rect bounds) {
        gpu::ErrorScope scope(gpu());
        set.fit(gpu().device, p, bounds, 1.0f);
        EXPECT_TRUE(set.prepare(gpu().queue, p));
        set.update_shaders(gpu().device, p);
        auto target =
            gpu::create_offscreen_target(gpu(), {.width = static_cast<std::uint32_t>(bounds.width),
                                                 .height = static_cast<std::uint32_t>(bounds.height),
                                                 .format = kFormat});
        EXPECT_TRUE(target) << target.error();
        gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) {
            set.render(target->colour_view.get(), encoder, {0, 0, bounds.width, bounds.height});
        });
        auto image = gpu::read_texture(gpu(), target->colour, target->width, target->height);
        EXPECT_TRUE(image) << image.error();
        auto checked = scope.pop();
        EXPECT_TRUE(checked) << checked.error();
        return image ? std::move(*image) : gpu::Image{};
    }

    ActiveLevelPipeline create() {
        gpu::ErrorScope scope(gpu());
        ActiveLevelPipeline set = ActiveLevelPipeline::create(gpu().device, gpu().queue, kFormat);
        auto checked = scope.pop();
        EXPECT_TRUE(checked) << checked.error();
        return set;
    }

    std::optional<gpu::DeviceWgslValidator> validator;
    std::optional<nodes::EditorGraph> editor;
    std::optional<Scene> scene;
};

// How many pixels of two pictures differ at all.
std::size_t differing_pixels(const gpu::Image& a, const gpu::Image& b) {
    return test::pixel_difference(a, b).pixels;
}

game::MessageBoxInstance box(float flip) {
    return {.position = {-0.6f, 0.5f},
            .dimensions = {0.5f, 0.3f},
            .colour = {0.9f, 0.5f, 0.3f},
            .opacity = 1.0f,
            .flip = flip};
}

TEST_F(ActiveLevelPipelineGpu, BuildsItsObjectsAtTheirSizes) {
    ActiveLevelPipeline set = create();
    EXPECT_EQ(wgpuBufferGetSize(set.uniform_buffer.get()), 112u);
    EXPECT_EQ(wgpuBufferGetSize(set.literals_buffer.get()), 2048u);
    EXPECT_EQ(wgpuBufferGetSize(set.message_box_buffer.buffer.get()), 9216u);
    EXPECT_GT(set.message_box_model.indices, 0u);
    EXPECT_FALSE(set.scene_viewport.has_value());
    EXPECT_EQ(set.scene_pipeline.character_layer.width, 896u);
    EXPECT_FALSE(set.surfaces.drawable());
}

TEST_F(ActiveLevelPipelineGpu, DrawsAFrameAndRecordsThePlanOfItsLists) {
    ActiveLevelPipeline set = create();
    ActiveLevelPrimitive p = primitive();
    p.messages = {box(0), box(1)};
    gpu::Image image = frame(set, p, {0, 0, 1920, 1080});
    ASSERT_EQ(image.width, 1920u);
    CompositeFrameState state = set.frame_state();
    EXPECT_TRUE(state.surfaces_drawable);
    EXPECT_TRUE(state.has_scene_viewport);
    EXPECT_EQ(state.nodes, p.nodes.nodes.size());
    EXPECT_EQ(state.links, p.nodes.links.size());
    EXPECT_EQ(state.sockets, p.nodes.sockets.size());
    EXPECT_EQ(state.message_boxes, 2u);
    EXPECT_EQ(set.scene_pipeline.fragment_pipeline_builds, 1u);
    // The same frame again builds nothing new.
    frame(set, p, {0, 0, 1920, 1080});
    EXPECT_EQ(set.scene_pipeline.fragment_pipeline_builds, 1u);
}

TEST_F(ActiveLevelPipelineGpu, AResizeRemakesOnlyTheSurfaces) {
    ActiveLevelPipeline set = create();
    ActiveLevelPrimitive p = primitive();
    frame(set, p, {0, 0, 1920, 1080});
    WGPUTexture player = set.scene_pipeline.scene_framebuffer.texture.get();
    WGPUTexture characters = set.scene_pipeline.character_layer.resolve_texture.get();
    const std::uint32_t rebuilds = set.player_layer_rebuilds;
    frame(set, p, {0, 0, 1600, 900});
    EXPECT_EQ(set.surfaces.targets->width, 1600u);
    EXPECT_EQ(set.surfaces.targets->height, 900u);
    EXPECT_EQ(set.scene_pipeline.scene_framebuffer.texture.get(), player);
    EXPECT_EQ(set.scene_pipeline.character_layer.resolve_texture.get(), characters);
    EXPECT_EQ(set.player_layer_rebuilds, rebuilds);
    // Fractional logical sizes round to the nearest pixel, halves away from zero.
    set.fit(gpu().device, p, {0, 0, 1000.5f, 600.4f}, 1.0f);
    EXPECT_EQ(set.surfaces.targets->width, 1001u);
    EXPECT_EQ(set.surfaces.targets->height, 600u);
}

TEST_F(ActiveLevelPipelineGpu, ANewResolutionReplacesOnlyThePlayersLayerOnce) {
    ActiveLevelPipeline set = create();
    frame(set, primitive(), {0, 0, 1920, 1080});
    WGPUTexture characters = set.scene_pipeline.character_layer.resolve_texture.get();
    const std::uint32_t before = set.player_layer_rebuilds;
    const std::uint32_t surface_width = set.surfaces.targets->width;
    for (int i = 0; i < 3; ++i)
        frame(set, primitive({944, 80, 896, 896}, 64), {0, 0, 1920, 1080});
    EXPECT_EQ(set.player_layer_rebuilds, before + 1);
    EXPECT_EQ(set.scene_pipeline.scene_framebuffer.width, 64u);
    EXPECT_EQ(set.scene_pipeline.scene_framebuffer.height, 64u);
    EXPECT_EQ(set.scene_pipeline.character_layer.resolve_texture.get(), characters);
    EXPECT_EQ(set.surfaces.targets->width, surface_width);
    // A resolution past the device's largest texture is held there, and still replaced only once.
    const std::uint32_t huge = set.scene_pipeline.max_side + 10;
    for (int i = 0; i < 2; ++i)
        set.fit(gpu().device, primitive({944, 80, 896, 896}, huge), {0, 0, 1920, 1080}, 1.0f);
    EXPECT_EQ(set.player_layer_rebuilds, before + 2);
}

// The player's boxes are mirrored: with back faces culled they would vanish.
TEST_F(ActiveLevelPipelineGpu, DrawsBoxesMirroredOrNot) {
    ActiveLevelPipeline set = create();
    const Rect bounds{0, 0, 480, 270};
    gpu::Image without = frame(set, primitive({236, 20, 224, 224}), bounds);
    for (float flip : {0.0f, 1.0f}) {
        ActiveLevelPrimitive p = primitive({236, 20, 224, 224});
        p.messages = {box(flip)};
        gpu::Image with = frame(set, p, bounds);
        EXPECT_GT(differing_pixels(without, with), 2000u) << "flip " << flip;
    }
}

// Whether each pixel of `b` differs from `a`.
std::vector<bool> difference_mask(const gpu::Image& a, const gpu::Image& b) {
    std::vector<bool> mask(a.pixels.size() / 4, false);
    for (std::size_t i = 0; i < mask.size() && 4 * i + 3 < b.pixels.size(); ++i)
        mask[i] =
            !std::equal(a.pixels.begin() + 4 * i, a.pixels.begin() + 4 * i + 4, b.pixels.begin() + 4 * i);
    return mask;
}

game::MessageBoxInstance small_box(float x, float y) {
    return {.position = {x, y}, .dimensions = {0.15f, 0.15f}, .colour = {0.9f, 0.5f, 0.3f}, .opacity = 1.0f};
}

TEST_F(ActiveLevelPipelineGpu, KeepsTheNewestBoxesAndTheFirstLiteralsBeyondTheBuffers) {
    ActiveLevelPipeline set = create();
    const Rect bounds{0, 0, 480, 270};
    const Rect square{236, 20, 224, 224};
    // Three places far apart on the left of the frame: the oldest 44 boxes at A, the next 255 at B, the
    // newest one at C. Keeping the newest 256 draws B and C; keeping the first 256 would draw A and B.
    const game::MessageBoxInstance a = small_box(-0.95f, 0.9f);
    const game::MessageBoxInstance b = small_box(-0.95f, 0.1f);
    const game::MessageBoxInstance c = small_box(-0.95f, -0.6f);
    const gpu::Image empty = frame(set, primitive(square), bounds);
    auto drawn_alone = [&](const game::MessageBoxInstance& box) {
        ActiveLevelPrimitive p = primitive(square);
        p.messages = {box};
        return difference_mask(empty, frame(set, p, bounds));
    };
    const std::vector<bool> at_a = drawn_alone(a);
    const std::vector<bool> at_b = drawn_alone(b);
    const std::vector<bool> at_c = drawn_alone(c);

    ActiveLevelPrimitive p = primitive(square);
    p.messages.assign(44, a);
    p.messages.insert(p.messages.end(), 255, b);
    p.messages.push_back(c);
    p.literals.assign(700, 0.5f);
    const std::vector<bool> kept = difference_mask(empty, frame(set, p, bounds));
    EXPECT_EQ(set.message_box_buffer.length, 256u);
    std::size_t only_a = 0, only_c = 0, a_drawn = 0, c_drawn = 0, b_drawn = 0, only_b = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (at_a[i] && !at_b[i] && !at_c[i]) {
            ++only_a;
            a_drawn += kept[i] ? 1 : 0;
        }
        if (at_b[i] && !at_a[i] && !at_c[i]) {
            ++only_b;
            b_drawn += kept[i] ? 1 : 0;
        }
        if (at_c[i] && !at_a[i] && !at_b[i]) {
            ++only_c;
            c_drawn += kept[i] ? 1 : 0;
        }
    }
    ASSERT_GT(only_a, 100u) << "each box alone covers pixels of its own";
    ASSERT_GT(only_c, 100u);
    EXPECT_EQ(a_drawn, 0u) << "the oldest boxes are dropped";
    EXPECT_EQ(b_drawn, only_b);
    EXPECT_EQ(c_drawn, only_c) << "the newest box is kept";

    // Exactly a full buffer is kept whole.
    p.messages.assign(256, b);
    frame(set, p, bounds);
    EXPECT_EQ(set.message_box_buffer.length, 256u);
}

TEST_F(ActiveLevelPipelineGpu, ClampsASceneSquareReachingPastTheSurfaces) {
    ActiveLevelPipeline set = create();
    const Rect bounds{0, 0, 640, 360};
    // A square wholly outside the surfaces: nothing of the scene shows, the editor is drawn whole.
    const gpu::Image outside = frame(set, primitive({944, 80, 896, 896}), bounds);
    ASSERT_EQ(outside.width, 640u);
    ASSERT_EQ(outside.height, 360u);
    // A window too small for the square: it starts inside the surfaces and ends far outside. The
    // frame is drawn, with the scene in the part of the square that lies on the surfaces and the rest
    // as it was.
    const gpu::Image across = frame(set, primitive({300, 80, 896, 896}), bounds);
    ASSERT_EQ(across.width, 640u);
    ASSERT_EQ(across.height, 360u);
    const std::vector<bool> changed = difference_mask(outside, across);
    std::size_t inside = 0, beside = 0;
    for (std::uint32_t y = 0; y < 360; ++y) {
        for (std::uint32_t x = 0; x < 640; ++x) {
            const bool in_square = x >= 300 && y >= 80;
            if (changed[y * 640 + x])
                ++(in_square ? inside : beside);
        }
    }
    EXPECT_EQ(beside, 0u) << "nothing changes outside the square";
    EXPECT_GT(inside, 340u * 280u / 2) << "the scene fills the square's part on the surfaces";
}

TEST(ClampViewport, KeepsTheViewportOnTheAttachment) {
    struct Case {
        gpu::PassViewport in;
        gpu::PassViewport out;
    };
    const Case cases[] = {
        {{10, 20, 300, 200}, {10, 20, 300, 200}}, {{300, 80, 896, 896}, {300, 80, 340, 280}},
        {{944, 80, 896, 896}, {640, 80, 0, 280}}, {{-10, -20, 100, 100}, {0, 0, 90, 80}},
        {{10, 10, -5, 50}, {10, 10, 0, 50}},
    };
    for (const Case& c : cases) {
        gpu::PassViewport v = clamp_viewport(c.in, 640, 360);
        EXPECT_FLOAT_EQ(v.x, c.out.x);
        EXPECT_FLOAT_EQ(v.y, c.out.y);
        EXPECT_FLOAT_EQ(v.width, c.out.width);
        EXPECT_FLOAT_EQ(v.height, c.out.height);
    }
}

}  // namespace
}  // namespace gf::scene
