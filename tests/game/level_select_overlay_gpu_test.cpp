// The level select's overlay texts on the GPU (software adapter): two levels, one solved and one not,
// the end-of-demo line and the two link labels with one hovered, drawn through the GUI canvas and
// renderer offscreen and compared with a golden image; a few regions are checked by the overlay's own
// placement rules whatever the golden says.
#include "game/level_select/level_select_overlay.h"
#include "platform/gpu/error_scope.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/ui_render_fixture.h"

#include <gtest/gtest.h>

namespace gf::game {
namespace {

constexpr WGPUColor kBackground{0.002, 0.002, 0.004, 1.0};
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
const Instant kT0 = Instant{} + std::chrono::seconds(100);

class LevelSelectOverlayGpu : public test::UiRenderTest {};

world::Level level(std::string short_name, Vec2 position) {
    world::Level l;
    l.name = short_name;
    l.short_name = std::move(short_name);
    l.position = position;
    l.starting_graph = world::starting_graph::Xy{};
    return l;
}

// The brightest channel in a window rectangle.
int brightest(const gpu::Image& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
              std::uint32_t y1) {
    int best = 0;
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            const auto p = image.at(x, y);
            best = std::max({best, int(p[0]), int(p[1]), int(p[2])});
        }
    }
    return best;
}

TEST_F(LevelSelectOverlayGpu, NamesScoresAndLinksMatchTheGolden) {
    world::World world;
    world.levels.add_node(level("floor", {-2, 0}));
    world.levels.add_node(level("slope", {2, 0}));
    PlayerProgress progress = PlayerProgress::create("Mo");
    progress.unlocked = {"floor", "slope"};
    progress.level_progress["floor"] = LevelScores{Duration{4, 250'000'000}, 3};
    LevelSelectState state = LevelSelectState::create(world, progress, kT0);
    state.hovered_button = LevelSelectHover::StorePage;

    gpu::ErrorScope scope(gpu());
    auto target = make_target(kWidth, kHeight, "Level Select Overlay Test Target");
    ASSERT_TRUE(target);
    ui::DrawList list;
    paint(list, kWidth, kHeight, [&](ui::Frame& frame) {
        FrameCanvas canvas(frame);
        LevelSelectOverlay::draw(state, canvas, kT0);
    });
    auto read = render(list, *target, kBackground);
    // A failed render or read-back or a GPU error has failed the test: nothing to compare then.
    ASSERT_TRUE(read && !HasFailure());
    auto checked = scope.pop();
    ASSERT_TRUE(checked) << checked.error();
    gpu::Image image = std::move(*read);

    std::string mismatch = test::compare_with_golden(
        image, gf::test::source_path("tests/game/golden/level_select_overlay.png"), {});
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    // Zoom 3 at 16:9: 180 pixels a map unit, the map's origin at the centre. "floor" at (-2, 0) puts its
    // name at (-1, 0.5): (780, 450); the unsolved "slope" shows its line at (1.9, 0): (1302, 540).
    EXPECT_GT(brightest(image, 740, 435, 820, 465), 150) << "the solved level's name";
    EXPECT_GT(brightest(image, 1230, 530, 1370, 550), 60) << "the unsolved level's line, at half alpha";
    // The hovered store-page label ends at the bottom-right corner; the web-site label 50 above it.
    EXPECT_GT(brightest(image, 1700, 1040, 1915, 1078), 60);
    EXPECT_GT(brightest(image, 1750, 990, 1915, 1028), 60);
    // Far from every text only the background shows: (0.002, 0.002, 0.004) is (7, 7, 13) in sRGB.
    const auto empty = image.at(200, 900);
    EXPECT_EQ(empty[0], 7);
    EXPECT_EQ(empty[2], 13);
}

}  // namespace
}  // namespace gf::game
