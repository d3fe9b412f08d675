// The node editor overlay drawn by the GUI renderer on the GPU (software adapter): an editor with its
// numbers, values, palette count, toast and a selection rectangle, and the level-complete banner, each
// against its golden image. The selection rectangle's translucent dashes blend once: where a dash turns
// a corner it is exactly as bright as along an edge.
#include "nodes/overlay/node_editor_overlay.h"

#include "platform/gpu/error_scope.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/ui_render_fixture.h"

#include <gtest/gtest.h>

namespace gf::nodes {
namespace {

constexpr WGPUColor kBackground{0.05, 0.05, 0.08, 1.0};
constexpr std::uint32_t kWidth = 960;
constexpr std::uint32_t kHeight = 540;
const Instant kT0{std::chrono::seconds(1000)};

// The default camera in a 960 by 540 frame: the world point under frame pixel (px, py).
constexpr float kAspect = 16.0f / 9.0f;
constexpr float kS = 5.5f * kAspect;
Vec2 world_at(float px, float py) {
    return {(px - 480.0f - 480.0f * (-10.0f / 11.0f / kAspect)) * kS / 480.0f,
            (270.0f - 270.0f * (2.0f / 11.0f) - py) * kS / 480.0f};
}

class OverlayGpu : public test::UiRenderTest {
  protected:
    gpu::Image render(const OverlayInputs& inputs) {
        gpu::ErrorScope scope(gpu());
        ui::DrawList list;
        paint(list, kWidth, kHeight, [&](ui::Frame& frame) {
            FrameCanvas canvas(frame);
            NodeEditorOverlay::draw(inputs, canvas,
                                    Rect{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)});
        });

        auto target = make_target(kWidth, kHeight, "Overlay Test Target");
        gpu::Image image =
            render_image(list, target ? *target : gpu::OffscreenTarget{kWidth, kHeight}, kBackground);
        auto checked = scope.pop();
        EXPECT_TRUE(checked) << checked.error();
        return image;
    }
};

void expect_same_colour(const gpu::Image& image, std::uint32_t ax, std::uint32_t ay, std::uint32_t bx,
                        std::uint32_t by, int tolerance, const char* what) {
    auto a = image.at(ax, ay);
    auto b = image.at(bx, by);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(a[c], b[c], tolerance) << what << " channel " << c;
}

TEST_F(OverlayGpu, EditorOverlayMatchesItsGoldenAndItsDashesBlendOnce) {
    EditorGraph editor;
    editor.graph = ShaderNodeGraph::create(kT0);
    editor.created = kT0;
    NodeIndex add = editor.graph.add_node(ShaderFunction::Add, -2.0f, 1.0f, kT0);
    editor.graph.set_literal(add, 0, 3.14159f);
    editor.graph.set_literal(add, 1, -12.5f);
    editor.graph.dag.node_weight(add)->fields[1].locked = true;
    editor.graph.dag.node_weight(add)->inspector_value = 0.75f;
    editor.strong_marker = Vec2{0.5f, 0.5f};
    editor.allowed_nodes = {{ShaderFunction::Sin, NodesAllowed::finite(3)}};
    editor.error = EditorError::WouldCycle;
    // A selection rectangle from frame pixel (300, 200) to (550, 350): its outline is 800 px round, so
    // the dash from 200 to 300 runs along the top edge from x = 500 and turns the top-right corner.
    editor.grab = grab::RubberBand{world_at(300, 200)};
    editor.world_pointer = world_at(550, 350);

    gpu::Image image = render(OverlayInputs{.editor = editor, .now = kT0});

    // Pixel row 199 lies wholly inside the 3 px line centred on y = 200 and outside the faint fill.
    expect_same_colour(image, 550, 199, 525, 199, 3, "the round join at the corner against the top edge");
    expect_same_colour(image, 551, 210, 551, 240, 3, "down the right edge, near the corner and further on");
    auto background = image.at(450, 199);  // in the gap from 100 to 200 (x 400 to 500)
    auto dash = image.at(525, 199);
    EXPECT_GT(dash[0], background[0] + 20) << "the dash is drawn";
    expect_same_colour(image, 450, 199, 450, 190, 1, "the gap shows the background");

    std::string mismatch = test::compare_with_golden(
        image, gf::test::source_path("tests/nodes/overlay/golden/editor_overlay.png"),
        {.max_difference = 40, .mean_difference = 0.5});
    EXPECT_EQ(mismatch, "");
}

TEST_F(OverlayGpu, BannerMatchesItsGolden) {
    EditorGraph editor;
    editor.graph = ShaderNodeGraph::create(kT0);
    editor.created = kT0;
    OverlayInputs inputs{.editor = editor,
                         .now = kT0 + std::chrono::seconds(3),
                         .completed = CompletedRun{kT0, std::chrono::milliseconds(12340), 5},
                         .walker_x = 3,
                         .walker_y = 4,
                         .scene_resolution = 8};
    gpu::Image image = render(inputs);
    // The banner's pink disc at its centre (0.272605 W, 0.264697 × 16/9 H).
    auto centre = image.at(static_cast<std::uint32_t>(0.272605f * kWidth),
                           static_cast<std::uint32_t>(0.264697f * kHeight * kAspect));
    EXPECT_EQ(centre[0], 255);
    EXPECT_NEAR(centre[1], 25, 2);
    EXPECT_NEAR(centre[2], 197, 2);
    std::string mismatch =
        test::compare_with_golden(image, gf::test::source_path("tests/nodes/overlay/golden/banner.png"),
                                  {.max_difference = 40, .mean_difference = 0.5});
    EXPECT_EQ(mismatch, "");
}

}  // namespace
}  // namespace gf::nodes
