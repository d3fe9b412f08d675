// The title screen drawn offscreen on the GPU at 1920 by 1080 against its golden image, with a few
// pixels whose colours the screen fixes whatever the golden says, and the golden helper's promise
// that a match after failed attempts leaves no failure images behind.
#include "app/settings.h"
#include "app/title_screen.h"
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

const std::filesystem::path kGolden = gf::test::source_path("tests/app/golden/title.png");

class TitleGpuTest : public gf::test::UiRenderTest {
  protected:
    void SetUp() override {
        gf::test::UiRenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        target = make_target(1920, 1080, "Title Test Target");
        ASSERT_TRUE(target);
    }

    // The title once the world and dialogue are in and no save was found, as a first start shows it.
    gpu::Image render_title() {
        Harness h;
        h.load_everything(false);
        ui::Runner<ViewApp> runner(ViewApp{&*h.app}, runtime, *h.clock, text);
        runner.resize({1920, 1080}, 1.0f);
        ui::DrawList list;
        runner.draw(list, h.clock->now());
        return render_image(list, *target, kBackground);
    }

    std::optional<gpu::OffscreenTarget> target;
    ui::ManualRuntime runtime;
};

TEST_F(TitleGpuTest, MatchesItsGolden) {
    gpu::Image image = render_title();
    std::string mismatch = gf::test::compare_until_matching(
        [&](std::string*) { return std::optional(image); }, kGolden, "gpu", {}, {});
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    auto at = [&](std::uint32_t x, std::uint32_t y) { return image.at(x, y); };
    using Pixel = std::array<std::uint8_t, 4>;
    // The panel's grey (17, 17, 17) in every corner the credits leave free.
    EXPECT_EQ(at(2, 2), (Pixel{17, 17, 17, 255}));
    EXPECT_EQ(at(1917, 2), (Pixel{17, 17, 17, 255}));
    EXPECT_EQ(at(2, 1077), (Pixel{17, 17, 17, 255}));
}

TEST_F(TitleGpuTest, TheButtonsAreDrawnWhereTheyAreLaidOut) {
    gpu::Image image = render_title();
    Harness h;
    h.load_everything(false);
    ui::Runner<ViewApp> runner(ViewApp{&*h.app}, runtime, *h.clock, text);
    runner.resize({1920, 1080}, 1.0f);
    const ui::LayoutNode& column = runner.layout().children.at(0).children.at(0);
    // Just inside each button's left edge, clear of its label: the theme's danger colour
    // (0.765, 0.259, 0.247) is (195, 66, 63) in bytes, and the plain button's shade, the theme's
    // background (0.125, 0.129, 0.141) lightened by 0.12 towards white, is (59, 60, 62).
    const gf::Rect& quit = column.children.at(4).bounds;
    auto quit_pixel = image.at(static_cast<std::uint32_t>(quit.x + 3),
                               static_cast<std::uint32_t>(quit.y + quit.height / 2));
    EXPECT_NEAR(quit_pixel[0], 195, 1);
    EXPECT_NEAR(quit_pixel[1], 66, 1);
    EXPECT_NEAR(quit_pixel[2], 63, 1);
    const gf::Rect& new_game = column.children.at(3).bounds;
    auto plain = image.at(static_cast<std::uint32_t>(new_game.x + 3),
                          static_cast<std::uint32_t>(new_game.y + new_game.height / 2));
    EXPECT_NEAR(plain[0], 59, 1);
    EXPECT_NEAR(plain[1], 60, 1);
    EXPECT_NEAR(plain[2], 62, 1);
    // Outside the buttons, the panel.
    auto beside = image.at(static_cast<std::uint32_t>(quit.x - 6),
                           static_cast<std::uint32_t>(quit.y + quit.height / 2));
    EXPECT_EQ(beside[0], 17);
}

TEST_F(TitleGpuTest, AMatchAfterFailedAttemptsLeavesNoFailureImages) {
    gpu::Image image = render_title();
    gpu::Image wrong = image;
    for (std::size_t i = 0; i < wrong.pixels.size(); i += 4)
        wrong.pixels[i] = 255;
    int attempt = 0;
    std::string mismatch = gf::test::compare_until_matching(
        [&](std::string*) { return std::optional(++attempt < 3 ? wrong : image); }, kGolden, "retry", {},
        {.count = 5, .between = std::chrono::milliseconds(1)});
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_EQ(attempt, 3);
    for (const char* kind : {"actual", "difference"}) {
        EXPECT_FALSE(std::filesystem::exists(gf::test::golden_failure_image(kGolden, "retry", kind))) << kind;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(gf::test::binary_path("test-output")) /
                                             (std::string("title-") + kind + ".png")))
            << kind;
    }

    // Every attempt failing keeps the last one's images, under the tag.
    mismatch =
        gf::test::compare_until_matching([&](std::string*) { return std::optional(wrong); }, kGolden, "retry",
                                         {}, {.count = 2, .between = std::chrono::milliseconds(1)});
    EXPECT_FALSE(mismatch.empty());
    EXPECT_TRUE(std::filesystem::exists(gf::test::golden_failure_image(kGolden, "retry", "actual")));
    EXPECT_TRUE(std::filesystem::exists(gf::test::golden_failure_image(kGolden, "retry", "difference")));
    std::filesystem::remove(gf::test::golden_failure_image(kGolden, "retry", "actual"));
    std::filesystem::remove(gf::test::golden_failure_image(kGolden, "retry", "difference"));
}

}  // namespace
}  // namespace gf::app::test
