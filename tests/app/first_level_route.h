// How a player solves the first level of a game just continued, in the real program's 1920 by 1080
// window: the drags on the map and the click that enter the level, and where the editor draws a point
// of its graph. Shared by the window tests that play that level to its completion, which saves.
#pragma once

#include "base/vec2.h"
#include "platform/gpu/readback.h"
#include "platform/ui/text_system.h"
#include "support/game_window.h"

#include <utility>
#include <vector>

namespace gf::app::test {

inline constexpr float kWidth = 1920;
inline constexpr float kHeight = 1080;

// How a player reaches the first level on the map of a game just continued: middle-button drags that
// bring it near the centre of the screen (at most 400 pixels each), then the pixel to click. Worked out
// on the same game headless: the level's world position through the level select's camera, the
// normalised pointer (w / z + p + (a, -1)) scaled by half the height, and the map's own hover test.
struct MapRoute {
    std::vector<std::pair<Vec2, Vec2>> drags;
    Vec2 level;
};

MapRoute route_to_first_level(ui::TextSystem& text);

// A world point of the editor under its starting camera (pan (-10/11, 2/11), zoom 5.5), in pixels.
Vec2 editor_pixel(Vec2 w);

// The drag that solves the level: the Step at (0, 0) has its floor literal 0.55 taken down by 0.15 to
// 0.40, a height the walker can reach. Both ends in pixels.
struct Drag {
    Vec2 from;
    Vec2 to;
};
Drag floor_literal_drag();

// "Continue" on the title of the real program, then the wait until the map's camera has flown onto the
// starting level and rests. Fails the test through gtest assertions (the caller checks
// HasFatalFailure()).
void continue_to_the_map(gf::test::GameWindow& game, ui::TextSystem& text);

// What a player does in the real program, each step once the game says the screen for it is up:
// "Continue" on the title, the drags once the map's camera is at rest, the click on the level; returns
// once the level screen's camera is at rest, so that the editor takes what comes next. Fails the test
// through gtest assertions (the caller checks HasFatalFailure()).
void continue_into_first_level(gf::test::GameWindow& game, ui::TextSystem& text);

// Whether the level screen's button beside the scene square's bottom says Stop, as it does while the
// walker runs: left of its icon, at (745, 923), Start is green (105, 187, 161) and Stop a light red (the
// scripted run reads it the same way).
bool stop_button_shown(const gpu::Image& image);

// Clicks the level screen's Start button, which sets the walker off (or stops it when it runs).
void press_start(gf::test::GameWindow& game);

// Drags the floor's literal down to where the walker can reach every goal, then clicks Start.
void solve_and_start_first_level(gf::test::GameWindow& game);

}  // namespace gf::app::test
