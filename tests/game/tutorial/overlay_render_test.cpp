// The tutorial overlay on the GPU (software adapter): two texts on their boxes and the arrow, drawn
// through the canvas program and the GUI renderer offscreen, against a golden image, with a few pixels
// whose colours follow from the overlay's own rules whatever the golden says.
#include "game/tutorial/tutorial_overlay.h"
#include "platform/gpu/error_scope.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/ui_render_fixture.h"

#include <gtest/gtest.h>

namespace gf::game {
namespace {

using namespace std::chrono_literals;

// The game's background.
constexpr WGPUColor kBackground{0.002, 0.002, 0.004, 1.0};
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;

class OverlayRenderTest : public test::UiRenderTest {};

struct Nothing {};

TEST_F(OverlayRenderTest, TextsOnBoxesAndTheArrowMatchTheGolden) {
    TutorialState tutorial = TutorialState::create({}, ui::Instant{});
    tutorial.texts.push_back(TextElement{.content = "everything here is made of pixels!",
                                         .position = {0, 60},
                                         .background = true,
                                         .baseline = world::TextBaseline::SceneTopLeft});
    tutorial.texts.push_back(TextElement{.content = "others are white",
                                         .position = {-512, -440},
                                         .colour = TextElement::colour_of(world::TextColour::Black),
                                         .background = true,
                                         .baseline = world::TextBaseline::SceneBottomRight});
    tutorial.arrow = world::TextBaseline::SceneBottomCentre;
    // Long after both texts typed out, in a shown phase of the blink (10.4 s / 0.4 s = 26, even).
    ui::ManualClock clock(tutorial.start + 10400ms);
    LetterSource letters;
    TutorialOverlayProgram<Nothing> program(TutorialOverlay(tutorial, clock, letters),
                                            [](world::GameMessage) { return Nothing{}; });

    gpu::ErrorScope scope(gpu());
    auto target = make_target(kWidth, kHeight, "Tutorial Overlay Test Target");
    ASSERT_TRUE(target);
    ui::DrawList list;
    paint(list, kWidth, kHeight, [&](ui::Frame& frame) {
        program.draw(std::monostate{}, frame,
                     gf::Rect{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)},
                     ui::Cursor::unavailable());
    });
    auto read = render(list, *target, kBackground);
    // A failed render or read-back or a GPU error has failed the test: nothing to compare then.
    ASSERT_TRUE(read && !HasFailure());
    auto checked = scope.pop();
    ASSERT_TRUE(checked) << checked.error();
    gpu::Image image = std::move(*read);

    std::string mismatch = test::compare_with_golden(
        image, gf::test::source_path("tests/game/tutorial/golden/tutorial_overlay.png"), {});
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    auto near = [](std::array<std::uint8_t, 4> got, std::array<int, 3> want) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(got[c] - want[c]) > 2)
                return false;
        }
        return got[3] == 255;
    };
    // The arrow's inside, above the scene's bottom centre (1392, 976): white.
    EXPECT_TRUE(near(image.at(1392, 925), {255, 255, 255}));
    EXPECT_TRUE(near(image.at(1392, 950), {7, 7, 13})) << "the arrow's tip stops 40 above the anchor";
    // The white text's box, right of its words: black at 0.8 over the background, blended in linear
    // light: 0.2 × 0.002 = 0.0004 (sRGB 1) and 0.2 × 0.004 (sRGB 3).
    EXPECT_TRUE(near(image.at(1800, 155), {1, 1, 3}));
    // The black text's box from (1328, 536), 462 wide: white at 0.8, 0.8004 linear, sRGB 231.
    EXPECT_TRUE(near(image.at(1775, 550), {231, 231, 231}));
    // Left of the scene nothing is drawn.
    EXPECT_TRUE(near(image.at(400, 500), {7, 7, 13}));
}

}  // namespace
}  // namespace gf::game
