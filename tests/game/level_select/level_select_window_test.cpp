// The level select in the real program under Xvfb, driven with xdotool: from a save with every level
// open and solved, "Continue" shows the map with the first level's machine and its preview where its
// map position says; a click on it flies into its editor. No GPU validation error or error-level
// logger line is written meanwhile, and Escape ends the program with status 0.
#include "app_harness.h"
#include "game/game.h"
#include "game/stand_in_validator.h"
#include "game/world/documents.h"
#include "level_select_world.h"
#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "platform/ui/test_fonts.h"
#include "support/app_view.h"
#include "support/saved_game_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace gf::app::test {
namespace {

constexpr float kWidth = 1920;
constexpr float kHeight = 1080;

// How long a screen may take to come after the input that opens it (its first frame builds pipelines,
// and one frame takes seconds on the software adapter of a busy machine), and how long the X screen may
// then lag the frame the log says was presented.
constexpr std::chrono::seconds kScreenWithin{120};
constexpr std::chrono::seconds kShownWithin{60};

// A map point in window pixels through the camera of a game continued with `progress`, once it has
// flown onto the starting level as at the intro's end (pan ((0.5 − x) / 1.5, −y / 1.5), zoom 1.5 for
// the level's map point (x, y)): normalised (w / z + p + (a, −1)), scaled by half the height.
Vec2 map_pixel(ui::TextSystem& text, const PlayerProgress& progress, Vec2 point) {
    auto world = world::World::from_notation(world::world_document());
    auto store = world::load_dialogue_store();
    EXPECT_TRUE(world && store);
    gf::test::StandInValidator validator;
    ui::ManualClock clock{ui::Instant{} + std::chrono::seconds(100)};
    game::Game g = game::Game::create(std::move(*world), std::move(*store), progress, clock.now(),
                                      game::kProfile, {validator, text, clock});
    const Vec2 start = g.world.levels.node_weight(g.world.starting_level)->position;
    const nodes::PanZoom pz{{(0.5f - start.x) / 1.5f, -start.y / 1.5f}, 1.5f};
    const float a = g.level_select.view.aspect_ratio();
    const Vec2 n{point.x / pz.zoom + a + pz.pan.x, point.y / pz.zoom - 1.0f + pz.pan.y};
    return {n.x * kHeight / 2.0f, -n.y * kHeight / 2.0f};
}

// The name of the level at map point `point`, as the log lines of its level screen give it.
std::string level_name_at(Vec2 point) {
    const world::World& world = game::test_world::embedded_world();
    for (dag::NodeIndex i = 0; i < world.levels.node_bound(); ++i) {
        if (const world::Level* level = world.levels.node_weight(i); level && level->position == point)
            return level->name;
    }
    ADD_FAILURE() << "no level at " << point.x << ", " << point.y;
    return "";
}

int brightness(const gpu::Image& image, Vec2 at);

// Whether the level screen shows: the Start button beside the scene square's bottom (centre (806, 919)),
// green (105, 187, 161) left of its icon, where neither the map nor the flight draws anything like it.
bool start_button_shown(const gpu::Image& image) {
    const auto p = image.at(745, 923);
    return std::abs(int(p[0]) - 105) < 40 && std::abs(int(p[1]) - 187) < 40 && std::abs(int(p[2]) - 161) < 40;
}

class LevelSelectWindowTest : public gf::test::SavedGameWindowTest {
  protected:
    void SetUp() override {
        progress_ = game::test_world::all_open(true, game::Instant{} + std::chrono::seconds(50));
        save(progress_);
    }

    void launch() { SavedGameWindowTest::launch(static_cast<int>(kWidth), static_cast<int>(kHeight)); }

    // The screen as it stands, also kept beside the test's build files for a look after a failure.
    std::optional<gpu::Image> shot(const std::string& name) {
        return game_.keep_screenshot("level_select_window-" + name);
    }

    // Screenshots until one shows what `shows` looks for, up to `limit`: that one, or nullopt when none
    // did (the last one taken stays as test-output/level_select_window-<name>.png for a look).
    template <typename F>
    std::optional<gpu::Image> shot_showing(const std::string& name, F shows, std::chrono::seconds limit) {
        std::optional<gpu::Image> shown;
        wait_for(
            [&] {
                std::optional<gpu::Image> image = shot(name);
                if (image && shows(*image))
                    shown = std::move(image);
                return shown.has_value();
            },
            limit);
        return shown;
    }

    std::string log() { return program_->standard_error(); }

    PlayerProgress progress_ = PlayerProgress::create("Mo");
};

int brightness(const gpu::Image& image, Vec2 at) {
    const auto p = image.at(static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y));
    return std::max({int(p[0]), int(p[1]), int(p[2])});
}

TEST_F(LevelSelectWindowTest, ContinueShowsTheMapAndAClickOnTheFirstLevelFliesIntoIt) {
    const Vec2 resume = continue_button(text_, {kWidth, kHeight});
    // The first level of the map that the camera of a continued game shows, well inside the window.
    const Vec2 positions[] = {{0, 8}, {-0.5f, 6}, {1, 4}, {0.5f, 2}, {0.3f, 0}, {-1, -2}, {2.5f, -2.5f}};
    std::optional<Vec2> shown;
    for (Vec2 p : positions) {
        const Vec2 at = map_pixel(text_, progress_, p);
        if (at.x > 200 && at.x < kWidth - 200 && at.y > 150 && at.y < kHeight - 150) {
            shown = p;
            break;
        }
    }
    ASSERT_TRUE(shown) << "no level in view";
    const Vec2 level = map_pixel(text_, progress_, *shown);
    // The level's screen, showing the preview of its stored solution (its centre sits (−0.56828,
    // 0.050985) from the level on the map).
    const Vec2 screen = map_pixel(text_, progress_, *shown + Vec2{-0.56828f, 0.050985f});
    const std::string name = level_name_at(*shown);
    launch();
    if (HasFatalFailure())
        return;

    // "Continue" shows once the title is presented.
    xdotool({"mousemove", "--sync", px(resume.x), px(resume.y), "click", "1"});
    // The first frame of the map builds its pipelines and previews; then the camera flies onto the
    // level the game continues at, and a click on a level counts only once it rests.
    ASSERT_TRUE(game_.wait_for_log("camera at rest on the level select", kScreenWithin))
        << "running: " << program_->running() << "\nstdout: " << program_->standard_output()
        << "\nstderr: " << log();
    // "Continue" is the one strong blue on the title.
    auto on_title = [&](const gpu::Image& image) {
        const auto p = image.at(static_cast<std::uint32_t>(resume.x), static_cast<std::uint32_t>(resume.y));
        return p[2] > 180 && p[0] < 140 && p[1] < 170;
    };
    // The preview of the stored solution is drawn at its place: its white half, far brighter than
    // anything else on the dark map, lies close to the centre.
    auto brightest_at_preview = [&](const gpu::Image& image) {
        int brightest = 0;
        // The window around it: the preview is some 230 pixels wide at the camera's zoom of 1.5, its
        // white half beginning just below the centre.
        for (int dy = -40; dy <= 40; ++dy) {
            for (int dx = -40; dx <= 40; ++dx)
                brightest = std::max(brightest, brightness(image, screen + Vec2{float(dx), float(dy)}));
        }
        return brightest;
    };
    // The X screen may show the resting camera's frame a little after the log says it was presented.
    auto map = shot_showing(
        "map", [&](const gpu::Image& image) { return !on_title(image) && brightest_at_preview(image) > 200; },
        kShownWithin);
    ASSERT_TRUE(map) << "no shot of the resting map with the preview bright at (" << screen.x << ", "
                     << screen.y << ") (test-output/level_select_window-map.png); stderr: " << log();

    xdotool({"mousemove", "--sync", px(level.x), px(level.y)});
    xdotool({"click", "1"});
    // The flight, kept for a look: the first screen on which the preview has left its place on the
    // resting map, or the level screen when no frame of the flight reached the X screen.
    auto left_the_map = [&](const gpu::Image& image) {
        return brightest_at_preview(image) <= 200 || start_button_shown(image);
    };
    auto flying = shot_showing("flight", left_the_map, kShownWithin);
    ASSERT_TRUE(flying) << "the preview never left its place on the resting map after the click "
                           "(test-output/level_select_window-flight.png)";
    // The level screen's first frame comes once the camera's 3 s flight into the level has ended.
    ASSERT_TRUE(game_.wait_for_log("level screen of \"" + name + "\" presented", kScreenWithin)) << log();
    auto editor = shot_showing("editor", start_button_shown, kShownWithin);
    ASSERT_TRUE(editor) << "the level screen's Start button never showed "
                           "(test-output/level_select_window-editor.png)";
    // The camera has flown off the resting map: the preview's white half is gone from where it stood.
    // The strands flow all over the map from one frame to the next (some 40 % of the screen changes
    // between two frames of a resting map), but the preview is drawn over them and holds still with the
    // camera. Its left part is looked at, clear of the level screen's scene square (from x = 944), which
    // may show a white floor, and inside the white half, which runs from some 25 pixels below the
    // preview's centre to its bottom edge some 115 pixels below.
    auto white_at_preview = [&](const gpu::Image& image) {
        int white = 0;
        for (int dy = 35; dy <= 105; dy += 5) {
            for (int dx = -100; dx <= 0; dx += 5) {
                const auto p = image.at(static_cast<std::uint32_t>(screen.x + float(dx)),
                                        static_cast<std::uint32_t>(screen.y + float(dy)));
                white += std::min({p[0], p[1], p[2]}) > 200 ? 1 : 0;
            }
        }
        return white;
    };
    const int white_before = white_at_preview(*map);
    const int white_after = white_at_preview(*editor);
    std::cout << "the preview's white points: " << white_before << " on the resting map, " << white_after
              << " on the level screen\n";
    // 15 by 21 points sampled.
    EXPECT_GT(white_before, 15 * 21 * 9 / 10) << "the preview's white half was not where it was sought";
    EXPECT_LT(white_after, white_before / 10)
        << white_after << " of the " << white_before << " white points of the preview still white after "
        << "the click: the camera did not move";
    EXPECT_TRUE(program_->running()) << program_->standard_error();

    expect_clean_end_on_escape();
}

}  // namespace
}  // namespace gf::app::test
