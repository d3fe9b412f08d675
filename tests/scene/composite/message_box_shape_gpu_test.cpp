// A dialogue box keeps to its rectangle: the level screen drawn with one box and without it differs only
// inside the box's rectangle and its rim, for a one-line box, a three-line box and a mirrored one. The
// rectangle comes from the box stage's own rule: a vertex of the model's near half stays at
// (x / aspect, -z), one of its far half moves out by the box's size, so the model's span x = 0 .. 1,
// z = 0 .. 0.95 lands on x = 0 .. width and y = 0 .. -height from the anchor (mirrored: x from 0.1 to
// 1.1 widths, since the mirror shifts the box by 1.1 widths).
#include "scene/composite/active_level_pipeline.h"

#include "nodes/editor/editor_graph.h"
#include "nodes/pipeline/builders.h"
#include "platform/gpu/error_scope.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/readback.h"
#include "platform/gpu/wgsl.h"
#include "scene/scene.h"
#include "support/gpu_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace gf::scene {
namespace {

constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_BGRA8UnormSrgb;
const Instant kT0{std::chrono::seconds(50)};
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class MessageBoxShapeGpu : public test::GpuTest {
  protected:
    void SetUp() override {
        test::GpuTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        validator.emplace(gpu());
        nodes::ShaderNodeGraph graph = nodes::ShaderNodeGraph::create(kT0);
        editor.emplace(nodes::EditorGraph::create(graph, {}, *validator, kT0));
        auto opened = Scene::create(*validator, graph.display_shader().wgsl, {}, 896, 896,
                                    std::vector<shaders::Bone>(shaders::kBonesPerCharacter), kT0);
        ASSERT_TRUE(opened) << opened.error();
        scene.emplace(std::move(*opened));
    }

    ActiveLevelPrimitive primitive() const {
        ActiveLevelPrimitive p;
        p.nodes = nodes::graph_primitive(*editor, kT0);
        p.scene = scene->primitive(kT0);
        p.uniforms.scale = 1.0f;
        p.uniforms.aspect_ratio = static_cast<float>(kWidth) / kHeight;
        p.uniforms.scene_world_bottom_left = {3, -1};
        p.uniforms.scene_world_top_right = {5, 1};
        p.literals = editor->graph.literal_values();
        p.scene_bounds = {944, 80, 896, 896};
        p.scene_resolution = 896;
        return p;
    }

    gpu::Image frame(ActiveLevelPipeline& set, const ActiveLevelPrimitive& p) {
        const Rect bounds{0, 0, kWidth, kHeight};
        gpu::ErrorScope scope(gpu());
        set.fit(gpu().device, p, bounds, 1.0f);
        EXPECT_TRUE(set.prepare(gpu().queue, p));
        set.update_shaders(gpu().device, p);
        auto target =
            gpu::create_offscreen_target(gpu(), {.width = kWidth, .height = kHeight, .format = kFormat});
        EXPECT_TRUE(target) << target.error();
        if (!target)
            return {};
        gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) {
            set.render(target->colour_view.get(), encoder, {0, 0, bounds.width, bounds.height});
        });
        auto image = gpu::read_texture(gpu(), target->colour, target->width, target->height);
        EXPECT_TRUE(image) << image.error();
        auto checked = scope.pop();
        EXPECT_TRUE(checked) << checked.error();
        return image ? std::move(*image) : gpu::Image{};
    }

    std::optional<gpu::DeviceWgslValidator> validator;
    std::optional<nodes::EditorGraph> editor;
    std::optional<Scene> scene;
};

struct PixelBox {
    double left, top, right, bottom;  // physical pixels, y down
};

// Where the stage puts a box, in pixels.
PixelBox expected_rectangle(const game::MessageBoxInstance& box) {
    const double w = box.dimensions[0], h = box.dimensions[1];
    const double x0 = box.position[0] + (box.flip > 0.5f ? 0.1 * w : 0.0);
    const double x1 = x0 + w;
    const double y_top = box.position[1], y_bottom = box.position[1] - h;
    return {(x0 + 1) / 2 * kWidth, (1 - y_top) / 2 * kHeight, (x1 + 1) / 2 * kWidth,
            (1 - y_bottom) / 2 * kHeight};
}

bool pixel_differs(const gpu::Image& a, const gpu::Image& b, std::size_t x, std::size_t y) {
    const std::size_t i = (y * a.width + x) * 4;
    return !std::equal(a.pixels.begin() + i, a.pixels.begin() + i + 4, b.pixels.begin() + i);
}

TEST_F(MessageBoxShapeGpu, ABoxDrawsNothingOutsideItsRectangleAndRim) {
    // A line is 30 px high at 1080 rows and a box 400 px wide: the dialogue layout's sizes.
    const float width = 2.0f * 400 / kWidth;
    const float one_line = 2.0f * 30 / kHeight;
    const float three_lines = 2.0f * 90 / kHeight;
    struct Case {
        const char* name;
        game::MessageBoxInstance box;
    };
    const Case cases[] = {
        {"one line",
         {.position = {-0.6f, 0.5f},
          .dimensions = {width, one_line},
          .colour = {0.4f, 0.6f, 0.9f},
          .opacity = 1.0f,
          .flip = 0.0f}},
        {"three lines",
         {.position = {-0.6f, 0.5f},
          .dimensions = {width, three_lines},
          .colour = {0.4f, 0.6f, 0.9f},
          .opacity = 1.0f,
          .flip = 0.0f}},
        {"mirrored",
         {.position = {-0.55f, 0.5f},
          .dimensions = {width, one_line},
          .colour = {1.0f, 0.3f, 1.0f},
          .opacity = 1.0f,
          .flip = 1.0f}},
    };
    // The rim: the model's top is inset by its bevel and raised 0.02, which the stage's perspective
    // (w = 1 - 0.3 z) widens by under 0.6 % of the distance from the centre, at most 3 px here.
    const double rim = 3.0;
    // The model's corners are rounded with radius 0.025: 0.025 / aspect wide and 0.025 high in clip
    // units, 13.5 px either way at 1920 x 1080.
    const double corner = 0.025 * kHeight / 2;
    gpu::ErrorScope scope(gpu());
    ActiveLevelPipeline set = ActiveLevelPipeline::create(gpu().device, gpu().queue, kFormat);
    auto created = scope.pop();
    ASSERT_TRUE(created) << created.error();
    const gpu::Image without = frame(set, primitive());
    ASSERT_EQ(without.width, static_cast<std::uint32_t>(kWidth));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActiveLevelPrimitive p = primitive();
        p.messages = {c.box};
        const gpu::Image with = frame(set, p);
        ASSERT_EQ(with.width, without.width);
        const PixelBox r = expected_rectangle(c.box);
        std::size_t outside = 0, inside = 0, inside_total = 0;
        double lowest = 0;
        for (std::size_t y = 0; y < with.height; ++y) {
            for (std::size_t x = 0; x < with.width; ++x) {
                const double cx = static_cast<double>(x) + 0.5, cy = static_cast<double>(y) + 0.5;
                const bool in_rim =
                    cx > r.left - rim && cx < r.right + rim && cy > r.top - rim && cy < r.bottom + rim;
                const double nx = std::clamp(cx, r.left + corner, r.right - corner);
                const double ny = std::clamp(cy, r.top + corner, r.bottom - corner);
                const bool in_core = std::hypot(cx - nx, cy - ny) < corner - rim;
                const bool differs = pixel_differs(without, with, x, y);
                if (differs && !in_rim) {
                    ++outside;
                    lowest = std::max(lowest, cy);
                }
                if (in_core) {
                    ++inside_total;
                    inside += differs ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(outside, 0u) << "box rows end at " << r.bottom << ", drawn down to " << lowest;
        // And the box is there: all of its rounded rectangle short of the rim is drawn.
        EXPECT_GT(inside_total, 0u);
        EXPECT_EQ(inside, inside_total);
    }
}

}  // namespace
}  // namespace gf::scene
