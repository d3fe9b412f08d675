// The whole intro view drawn by the GUI renderer offscreen, as the window draws it: at the prompt, in a
// window wider than 16:9, black bars beside the area, the scene under the texts, the prompt and the
// name in white where their positions put them, and the picture against its golden image.
#include "app_harness.h"
#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "support/app_view.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/ui_render_fixture.h"

#include <gtest/gtest.h>

namespace gf::app::test {
namespace {

constexpr std::uint32_t kWidth = 960, kHeight = 360;

class IntroViewGpuTest : public gf::test::UiRenderTest {
  protected:
    void SetUp() override {
        gf::test::UiRenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        target = make_target(kWidth, kHeight, "Intro View Test Target");
        ASSERT_TRUE(target);
    }

    std::optional<gpu::OffscreenTarget> target;
    ui::ManualRuntime runtime;
};

// Whether the rectangle holds a pixel of at least `level` in all three channels.
bool has_white(const gpu::Image& image, Rect r, std::uint8_t level = 200) {
    for (auto y = std::uint32_t(r.y); y < std::uint32_t(r.bottom()); ++y) {
        for (auto x = std::uint32_t(r.x); x < std::uint32_t(r.right()); ++x) {
            const auto p = image.at(x, y);
            if (p[0] >= level && p[1] >= level && p[2] >= level)
                return true;
        }
    }
    return false;
}

TEST_F(IntroViewGpuTest, PromptFrameWithBarsTextsAndSceneMatchesItsGolden) {
    Harness h;
    h.load_everything(false);
    ui::Runner<ViewApp> runner(ViewApp{&*h.app}, runtime, *h.clock, text);
    runner.resize({float(kWidth), float(kHeight)}, 1.0f);
    const ui::Instant start = h.clock->now();
    runner.dispatch(message::NewGame{});
    h.clock->set(start + std::chrono::milliseconds(8600));
    runner.dispatch(message::Tick{h.clock->now()});
    ASSERT_EQ(h.app->intro->phase, 2);
    // Three seconds into the prompt: typed out, the name at full strength, the cursor between blinks.
    h.clock->set(h.clock->now() + std::chrono::seconds(3));
    runner.dispatch(message::Tick{h.clock->now()});

    ui::DrawList list;
    runner.draw(list, h.clock->now());
    auto rendered = render(list, *target, {0, 0, 0, 1});
    ASSERT_TRUE(rendered);
    const gpu::Image image = std::move(*rendered);

    // The 16:9 area of a 960 by 360 window is 640 by 360 at x = 160: bars of pure black either side.
    for (std::uint32_t y : {0u, 180u, 359u}) {
        EXPECT_EQ(image.at(80, y), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
        EXPECT_EQ(image.at(880, y), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    }
    // Inside it the scene's background, never pure black.
    const auto corner = image.at(165, 5);
    EXPECT_GT(int(corner[2]), 0) << "the scene covers the area";
    // At a third of the reference height: the prompt at (576, 662) / 3, the name at (0.38, 0.65) of the area.
    EXPECT_TRUE(has_white(image, {160 + 192, 220.7f, 140, 14})) << "the prompt";
    EXPECT_TRUE(has_white(image, {160 + 243.2f, 234, 140, 30})) << "the name";
    EXPECT_FALSE(has_white(image, {0, 0, 160, 360})) << "nothing draws on the bars";

    const std::string mismatch = gf::test::compare_with_golden(
        image, gf::test::source_path("tests/intro/golden/intro_view_prompt_960x360.png"),
        {.max_difference = 64, .mean_difference = 1.0});
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

}  // namespace
}  // namespace gf::app::test
