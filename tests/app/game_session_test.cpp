// The game itself behind the application, headless: the embedded world and dialogue, a validator that
// accepts every shader, the game's faces for measuring dialogue. "Continue" starts it on the level
// select, game messages reach it, its save answers as the application's SaveFinished, and the end of
// the intro names the character.
#include "app_harness.h"
#include "game/game.h"
#include "game/progress/progress.h"
#include "platform/ui/test_fonts.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

namespace gf::app::test {
namespace {

class AcceptingValidator final : public gpu::WgslValidator {
  public:
    Result<Ok, std::string> validate(std::string_view) override { return Ok{}; }
};

class GameSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error = gf::test::load_game_fonts(text);
        ASSERT_TRUE(error.empty()) << error;
        auto context = std::make_shared<GameContext>();
        context->validator = std::make_shared<AcceptingValidator>();
        context->text = &text;
        context->clock = h.clock;
        h.services.make_game = game_factory(context);
        h.boot();
        h.send(world::world_loaded_message(world::load_world()));
        h.send(world::dialogue_loaded_message(world::load_dialogue_store()));
        h.send(message::ProgressLoaded{PlayerProgress::create("Saved")});
        ASSERT_TRUE(h.loading()->world.loaded()) << *h.loading()->world.error();
        ASSERT_TRUE(h.loading()->dialogue.loaded());
    }

    gf::test::TempDir data;
    gf::test::ScopedEnv xdg{"XDG_DATA_HOME", data.path().c_str()};
    ui::TextSystem text;
    Harness h;
};

TEST_F(GameSessionTest, ContinueStartsTheGameOnTheLevelSelectAndItsMessagesReachIt) {
    h.send(message::ContinueGame{});
    GameSession* game = h.session();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->in_editor());

    h.send(message::Game{world::game_message::OpenEditor{game->world().starting_level}, std::nullopt});
    EXPECT_TRUE(game->in_editor());
    EXPECT_FALSE(game->level_name().empty());
    EXPECT_FALSE(game->run_completed());
    // Frames go by without a word.
    for (int frame = 0; frame < 10; ++frame) {
        h.clock->advance(std::chrono::milliseconds(7));
        h.send(message::Tick{h.clock->now()});
    }
    EXPECT_TRUE(h.console.lines.empty());
}

// The level select's starting view (pan 0, zoom 3) shows no level. After "Continue" the camera flies
// onto the level as at the intro's end: pan ((0.5 - x) / 1.5, -y / 1.5) and zoom 1.5 for the level's
// map point (x, y). That view puts the level's point at view (a + 1/3, -1) with a = 16 / 9, which is
// pixel (540 (a + 1/3), 540) = (1140, 540) of a 1920 by 1080 screen, so the pointer there hovers it.
TEST_F(GameSessionTest, ContinueOpensTheLevelSelectWithTheLevelsInView) {
    h.send(message::ContinueGame{});
    ASSERT_NE(h.session(), nullptr);
    const game::Game& game = *h.session()->state();
    ASSERT_FALSE(game.in_editor);
    const Vec2 p = game.world.levels.node_weight(game.world.starting_level)->position;

    const Rect screen{0, 0, 1920, 1080};
    auto point_at = [&](Vec2 pixel) {
        h.send(message::Game{
            world::game_message::LevelSelectInput{world::level_select_action::MoveMouse{true, pixel, screen}},
            std::nullopt});
    };
    // Frames of 7 ms until the 3 s flight is well over.
    for (int frame = 0; frame < 450; ++frame) {
        h.clock->advance(std::chrono::milliseconds(7));
        h.send(message::Tick{h.clock->now()});
    }
    const nodes::PanZoom settled = game.level_select.view.effective(h.clock->now());
    EXPECT_NEAR(settled.pan.x, (0.5f - p.x) / 1.5f, 1e-5f);
    EXPECT_NEAR(settled.pan.y, -p.y / 1.5f, 1e-5f);
    EXPECT_NEAR(settled.zoom, 1.5f, 1e-6f);

    point_at({1140, 540});
    EXPECT_EQ(game.level_select.hovered_button, game::LevelSelectHover::Level);
    EXPECT_EQ(game.level_select.hovered_level, game.world.starting_level);
}

TEST_F(GameSessionTest, TheSaveRunsOnTheBlockingPoolAndAnswersWithSaveFinished) {
    h.send(message::ContinueGame{});
    auto task = h.send(message::Game{world::game_message::SaveProgress{}, std::nullopt});
    ASSERT_EQ(task.actions().size(), 1u);
    auto& work = std::get<ui::Task<Message>::Work>(task.actions()[0]);
    EXPECT_EQ(work.pool, ui::Pool::Blocking);
    auto answer = work.run();
    ASSERT_TRUE(answer);
    auto* finished = std::get_if<message::SaveFinished>(&*answer);
    ASSERT_NE(finished, nullptr);
    EXPECT_FALSE(finished->error) << *finished->error;
    EXPECT_TRUE(std::filesystem::exists(progress_save_path("offline_profile").value()));
    auto loaded = load_progress("offline_profile");
    ASSERT_TRUE(loaded) << loaded.error().text;
    EXPECT_EQ(loaded->character_name, "Saved");
}

TEST_F(GameSessionTest, TheIntrosEndStartsANewGameWithTheTypedName) {
    h.send(message::NewGame{});
    h.send(message::NameEntered{"fen"});
    h.app->intro->phase = 4;
    h.send(message::Tick{h.app->intro->phase_started_at + std::chrono::seconds(2)});
    EXPECT_FALSE(h.app->intro);
    ASSERT_NE(h.session(), nullptr);
    // A new progress (not the save), named at the prompt: a later save carries the name.
    auto task = h.send(message::Game{world::game_message::SaveProgress{}, std::nullopt});
    auto& work = std::get<ui::Task<Message>::Work>(task.actions().at(0));
    ASSERT_TRUE(work.run());
    auto loaded = load_progress("offline_profile");
    ASSERT_TRUE(loaded) << loaded.error().text;
    EXPECT_EQ(loaded->character_name, "fen");
}

}  // namespace
}  // namespace gf::app::test
