/*
 * Replays in the real program a route to the first level that was worked out headless.
 * route_to_first_level builds a game on a manual clock and flies its map camera as "Continue"
 * does. It then pans the map with middle drags through the level select's own input until level
 * 0's pixel sits near the centre. continue_into_first_level works that route out before touching
 * the window, then sends the same drags and click through xdotool, waiting for the game's log
 * after each screen change. editor_pixel maps graph points through the editor's starting camera,
 * and floor_literal_drag and solve_and_start_first_level use it to move the Step's literal before
 * pressing Start.
 */
#include "first_level_route.h"

#include "game/game.h"
#include "game/stand_in_validator.h"
#include "game/world/documents.h"
#include "nodes/editor/geometry.h"
#include "platform/ui/clock.h"
#include "support/app_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace gf::app::test {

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
    // Feeds the event through the level select as a window would and hands any game message it
    // returns to the game, so hover and camera state change as in the program.
    auto pointer = [&](ui::MouseEvent event) {
        auto out = g.level_select.update(ui::Event{event}, screen, std::nullopt);
        if (out && std::holds_alternative<world::GameMessage>(*out))
            (void)g.update(std::get<world::GameMessage>(*out));
    };
    Vec2 position;
    // The map's node for world level 0; if no node has that index, position stays (0, 0).
    for (dag::NodeIndex i = 0; i < select.levels.node_bound(); ++i) {
        if (const auto* node = select.levels.node_weight(i); node && node->world_index == 0)
            position = node->position;
    }
    auto on_screen = [&] {
        const nodes::PanZoom pz = select.view.effective(clock.now());
        const float a = select.view.aspect_ratio();
        // n = w / zoom + pan + (a, -1), then pixels (n.x, -n.y) × 540. At the flight's end, pan
        // ((0.5 - x) / 1.5, -y / 1.5) and zoom 1.5 put the level at n = (a + 1/3, -1), which is
        // pixel (1140, 540).
        const Vec2 n{position.x / pz.zoom + a + pz.pan.x, position.y / pz.zoom - 1.0f + pz.pan.y};
        return Vec2{n.x * kHeight / 2.0f, -n.y * kHeight / 2.0f};
    };
    // Ten seconds of game time puts the 3 s flight well behind, so effective() returns the resting
    // camera.
    clock.advance(std::chrono::seconds(10));
    (void)g.tick(clock.now());
    MapRoute route;
    const Vec2 centre{kWidth / 2, kHeight / 2};
    // At most 50 drags, each starting at the centre and at most 400 pixels per axis. The loop
    // stops once the level is within 500 by 300 pixels of the centre, so (1140, 540) needs none.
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
    // Measured after the last drag; the hover checks below confirm that the map's own hit test
    // finds level 0 at this pixel.
    route.level = on_screen();
    pointer(ui::mouse::CursorMoved{route.level});
    EXPECT_EQ(select.hovered_button, game::LevelSelectHover::Level)
        << "at " << route.level.x << ", " << route.level.y;
    EXPECT_EQ(select.hovered_level, 0u);
    return route;
}

Vec2 editor_pixel(Vec2 w) {
    // Example: w = (0, 0) gives n = (-10/11 + 16/9, 2/11 - 1) ≈ (0.869, -0.818), which is pixel ≈
    // (469.1, 441.8).
    const Vec2 pan{-10.0f / 11.0f, 2.0f / 11.0f};
    const float zoom = 5.5f;
    const Vec2 n{w.x / zoom + pan.x + kWidth / kHeight, w.y / zoom + pan.y - 1.0f};
    return {n.x * kHeight / 2.0f, -n.y * kHeight / 2.0f};
}

Drag floor_literal_drag() {
    const Vec2 literal = nodes::input_socket_anchor(nodes::ShaderFunction::Step, 0);
    // 0.15 world units left is 0.15 / 5.5 × 540 ≈ 14.7 pixels.
    return {editor_pixel(literal), editor_pixel(literal + Vec2{-0.15f, 0.0f})};
}

namespace {

using namespace std::chrono_literals;

// A frame on lavapipe beside other tests can take seconds; the flights take 3 s of the game's time.
constexpr auto kScreenWithin = 120s;

std::string pixel(float v) {
    // xdotool takes whole pixels, so 806.1 becomes "806".
    return std::to_string(static_cast<int>(std::lround(v)));
}

void press_at(gf::test::GameWindow& game, Vec2 at, const char* button) {
    // --sync waits until the pointer has arrived, so the button goes down at this pixel and not on
    // the way there.
    game.xdotool({"mousemove", "--sync", pixel(at.x), pixel(at.y), "mousedown", button});
}

void release_at(gf::test::GameWindow& game, Vec2 at, const char* button) {
    game.xdotool({"mousemove", "--sync", pixel(at.x), pixel(at.y), "mouseup", button});
}

}  // namespace

void continue_to_the_map(gf::test::GameWindow& game, ui::TextSystem& text) {
    const Vec2 resume = continue_button(text, {kWidth, kHeight});
    game.xdotool({"mousemove", "--sync", pixel(resume.x), pixel(resume.y), "click", "1"});
    // The map's camera flies onto the starting level first; a drag during the flight is lost.
    ASSERT_TRUE(game.wait_for_log("camera at rest on the level select", kScreenWithin))
        << game.program().standard_error();
}

void continue_into_first_level(gf::test::GameWindow& game, ui::TextSystem& text) {
    const MapRoute route = route_to_first_level(text);
    // Any failed expectation while working out the route stops here, before the window gets input
    // that would not reach the level.
    ASSERT_FALSE(testing::Test::HasFailure());
    continue_to_the_map(game, text);
    if (testing::Test::HasFatalFailure())
        return;
    for (const auto& [from, to] : route.drags) {
        // Button 2 is xdotool's middle button, the one the headless route dragged with.
        press_at(game, from, "2");
        release_at(game, to, "2");
    }
    game.xdotool({"mousemove", "--sync", pixel(route.level.x), pixel(route.level.y), "click", "1"});
    // The camera's flight into the level, then the level screen with the editor's camera at rest.
    ASSERT_TRUE(game.wait_for_log("camera at rest on the level screen of \"", kScreenWithin))
        << game.program().standard_error();
}

bool stop_button_shown(const gpu::Image& image) {
    const auto p = image.at(745, 923);
    // Light red passes. Start's green (105, 187, 161) fails the first test, which needs red above
    // 220.
    return p[0] > 220 && p[1] > 130 && p[1] < 210 && p[2] > 110 && p[2] < 190;
}

void press_start(gf::test::GameWindow& game) {
    // The Start button: centre about (806.1, 919.3) in a 1920 by 1080 window.
    game.xdotool({"mousemove", "--sync", "806", "919", "click", "1"});
}

void solve_and_start_first_level(gf::test::GameWindow& game) {
    const auto [from, to] = floor_literal_drag();
    press_at(game, from, "1");
    release_at(game, to, "1");
    press_start(game);
}

}  // namespace gf::app::test
