// The level screen in the real program under Xvfb, driven with xdotool: from a prepared save the title
// offers "Continue"; a click there, a click on the first level on the map, a drag of the floor's literal
// down to a height the walker can reach, and a click on the Start button drawn beside the scene square
// run the level to its completion, which saves the progress. The program must write no GPU validation
// error and no error-level logger line meanwhile, and Escape ends it with status 0.
#include "app_harness.h"
#include "first_level_route.h"
#include "game/game.h"
#include "game/world/documents.h"
#include "platform/ui/test_fonts.h"
#include "support/app_view.h"
#include "support/saved_game_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace gf::app::test {
namespace {

class LevelScreenWindowTest : public gf::test::SavedGameWindowTest {
  protected:
    void SetUp() override { save(PlayerProgress::create("Mo")); }

    void launch() { SavedGameWindowTest::launch(static_cast<int>(kWidth), static_cast<int>(kHeight)); }

    // The screen as it stands, kept beside the test's build files for a look after a failure.
    void shot(const std::string& name) { (void)game_.keep_screenshot("level_screen_window-" + name); }
};

TEST_F(LevelScreenWindowTest, ContinueEnterTheFirstLevelSolveItAndPressStart) {
    launch();
    if (HasFatalFailure())
        return;
    continue_into_first_level(game_, text_);
    if (HasFatalFailure()) {
        shot("not-entered");
        return;
    }
    shot("level");
    solve_and_start_first_level(game_);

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
    EXPECT_TRUE(game_.wait_for_log("level complete on \"", std::chrono::seconds(60)))
        << program_->standard_error();
    shot("completed");
    EXPECT_TRUE(completed && program_->running())
        << "the level never completed; stdout: " << program_->standard_output()
        << "\nstderr: " << program_->standard_error();
    EXPECT_NE(program_->standard_output().find("Saving game to"), std::string::npos);

    expect_clean_end_on_escape();
}

}  // namespace
}  // namespace gf::app::test
