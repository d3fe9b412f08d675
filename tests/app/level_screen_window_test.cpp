// The level screen in the real program under Xvfb, driven with xdotool: from a prepared save the title
// offers "Continue"; a click there, a click on the first level on the map, a drag of the floor's literal
// down to a height the walker can reach, and a click on the Start button drawn beside the scene square
// run the level to its completion, which saves the progress. The program must write no GPU validation
// error and no error-level logger line meanwhile, and Escape ends it with status 0.
#include "app_harness.h"
#include "game/game.h"
#include "game/stand_in_validator.h"
#include "game/world/documents.h"
#include "nodes/editor/geometry.h"
#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "platform/ui/test_fonts.h"
#include "support/app_view.h"
#include "support/saved_game_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace gf::app::test {
namespace {

constexpr float kWidth = 1920;
constexpr float kHeight = 1080;

// How a player reaches the first level on the map of a game just continued: middle-button drags that
// bring it near the centre of the screen (at most 400 pixels each), then the pixel to click. Worked out
// on the same game headless: the level's world position through the level select's camera, the
// normalised pointer (w / z + p + (a, -1)) scaled by half the height, and the map's own hover test.
struct MapRoute {
    std::vector<std::pair<Vec2, Vec2>> drags;
    Vec2 level;
};

MapRoute route_to_first_level(ui::TextSystem& text) {
    auto world = world::World::from_notation(world::world_document());
    auto store = world::load_dialogue_store();
    EXPECT_TRUE(world && store);
    gf::test::StandInValidator validator;
    ui::ManualClock clock{ui::Instant{} + std::chrono::seconds(100)};
    game::Game g = game::Game::create(std::move(*world), std::move(*store), PlayerProgress::create("Mo"),
                                      clock.now(), game::kProfile, {validator, text, clock});
    // "Continue" flies the camera onto the starting level, as the intro's end does.
    const Vec2 start = g.world.levels.node_weight(g.world.starting_level)->position;
    g.level_select.view.start_transition(
        nodes::view_mode::Free{Vec2{(0.5f - start.x) / 1.5f, -start.y / 1.5f}, 1.5f}, false, clock.now());
    const game::LevelSelectState& select = g.level_select;
    const Rect screen{0, 0, kWidth, kHeight};
    auto pointer = [&](ui::MouseEvent event) {
        auto out = g.level_select.update(ui::Event{event}, screen, std::nullopt);
        if (out && std::holds_alternative<world::GameMessage>(*out))
            (void)g.update(std::get<world::GameMessage>(*out));
    };
    Vec2 position;
    for (dag::NodeIndex i = 0; i < select.levels.node_bound(); ++i) {
        if (const auto* node = select.levels.node_weight(i); node && node->world_index == 0)
            position = node->position;
    }
    auto on_screen = [&] {
        const nodes::PanZoom pz = select.view.effective(clock.now());
        const float a = select.view.aspect_ratio();
        const Vec2 n{position.x / pz.zoom + a + pz.pan.x, position.y / pz.zoom - 1.0f + pz.pan.y};
        return Vec2{n.x * kHeight / 2.0f, -n.y * kHeight / 2.0f};
    };
    clock.advance(std::chrono::seconds(10));
    (void)g.tick(clock.now());
    MapRoute route;
    const Vec2 centre{kWidth / 2, kHeight / 2};
    for (int drag = 0; drag < 50; ++drag) {
        const Vec2 at = on_screen();
        if (std::abs(at.x - centre.x) < 500.0f && std::abs(at.y - centre.y) < 300.0f)
            break;
        const Vec2 to{centre.x + std::clamp(centre.x - at.x, -400.0f, 400.0f),
                      centre.y + std::clamp(centre.y - at.y, -400.0f, 400.0f)};
        pointer(ui::mouse::CursorMoved{centre});
        pointer(ui::mouse::ButtonPressed{ui::MouseButton::Middle});
        pointer(ui::mouse::CursorMoved{to});
        pointer(ui::mouse::ButtonReleased{ui::MouseButton::Middle});
        route.drags.emplace_back(centre, to);
    }
    route.level = on_screen();
    pointer(ui::mouse::CursorMoved{route.level});
    EXPECT_EQ(select.hovered_button, game::LevelSelectHover::Level)
        << "at " << route.level.x << ", " << route.level.y;
    EXPECT_EQ(select.hovered_level, 0u);
    return route;
}

// A world point of the editor under its starting camera (pan (-10/11, 2/11), zoom 5.5), in pixels.
Vec2 editor_pixel(Vec2 w) {
    const Vec2 pan{-10.0f / 11.0f, 2.0f / 11.0f};
    const float zoom = 5.5f;
    const Vec2 n{w.x / zoom + pan.x + kWidth / kHeight, w.y / zoom + pan.y - 1.0f};
    return {n.x * kHeight / 2.0f, -n.y * kHeight / 2.0f};
}

class LevelScreenWindowTest : public gf::test::SavedGameWindowTest {
  protected:
    void SetUp() override { save(PlayerProgress::create("Mo")); }

    void launch() { SavedGameWindowTest::launch(static_cast<int>(kWidth), static_cast<int>(kHeight)); }

    // The screen as it stands, kept beside the test's build files for a look after a failure.
    void shot(const std::string& name) { (void)game_.keep_screenshot("level_screen_window-" + name); }
};

TEST_F(LevelScreenWindowTest, ContinueEnterTheFirstLevelSolveItAndPressStart) {
    const Vec2 resume = continue_button(text_, {kWidth, kHeight});
    const MapRoute route = route_to_first_level(text_);
    if (HasFailure())
        return;
    // The first level's Step sits at (0, 0); its floor literal 0.55 goes down by 0.15 to 0.40.
    const Vec2 literal = nodes::input_socket_anchor(nodes::ShaderFunction::Step, 0);
    const Vec2 from = editor_pixel(literal);
    const Vec2 to = editor_pixel(literal + Vec2{-0.15f, 0.0f});
    launch();
    if (HasFatalFailure())
        return;

    xdotool({"mousemove", "--sync", px(resume.x), px(resume.y), "click", "1"});
    std::this_thread::sleep_for(std::chrono::seconds(5));
    for (const auto& [from_pixel, to_pixel] : route.drags) {
        xdotool({"mousemove", "--sync", px(from_pixel.x), px(from_pixel.y), "mousedown", "2"});
        xdotool({"mousemove", "--sync", px(to_pixel.x), px(to_pixel.y), "mouseup", "2"});
    }
    // The map's camera eases towards where the drags left it.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    shot("level-select");
    xdotool({"mousemove", "--sync", px(route.level.x), px(route.level.y), "click", "1"});
    // The camera's flight into the level, then the level screen.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    shot("level");
    xdotool({"mousemove", "--sync", px(from.x), px(from.y), "mousedown", "1"});
    xdotool({"mousemove", "--sync", px(to.x), px(to.y), "mouseup", "1"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The Start button: centre about (806.1, 919.3) in a 1920 by 1080 window.
    shot("solved");
    xdotool({"mousemove", "--sync", "806", "919", "click", "1"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shot("running");

    // The completion records the run's scores for the first level in the save.
    auto world = world::World::from_notation(world::world_document());
    ASSERT_TRUE(world);
    const std::string first_level = world->levels.node_weight(0)->short_name;
    const bool completed = wait_for(
        [&] {
            auto saved = load_progress(game::kProfile);
            return (saved && saved->level_progress.contains(first_level)) || !program_->running();
        },
        std::chrono::seconds(90));
    // The level-complete banner follows within a frame or two.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    shot("completed");
    EXPECT_TRUE(completed && program_->running())
        << "the level never completed; stdout: " << program_->standard_output()
        << "\nstderr: " << program_->standard_error();
    EXPECT_NE(program_->standard_output().find("Saving game to"), std::string::npos);

    expect_clean_end_on_escape();
}

}  // namespace
}  // namespace gf::app::test
