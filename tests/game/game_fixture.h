// A game on the embedded world and dialogue, headless: a hand-moved clock, a stand-in WGSL validator, the
// game's fonts for measuring dialogue lines, and saves run synchronously into a temporary data folder.
#pragma once

#include "game/game.h"
#include "game/stand_in_validator.h"
#include "game/world/documents.h"
#include "platform/ui/test_fonts.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace gf::test {

class GameFixture : public testing::Test {
  protected:
    static constexpr ui::Instant kStart = ui::Instant{} + std::chrono::seconds(10'000);

    void SetUp() override {
        ASSERT_EQ(load_game_fonts(text), "");
        ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        auto world = world::World::from_notation(world::world_document());
        ASSERT_TRUE(world) << world.error().message;
        auto store = world::load_dialogue_store();
        ASSERT_TRUE(store);
        game = std::make_unique<game::Game>(
            game::Game::create(std::move(*world), std::move(*store), PlayerProgress::create("Mo"),
                               clock.now(), game::kProfile, {game_validator(), text, clock}));
    }

    // Runs every action of a task on this thread: work bodies at once, handed-back messages collected.
    std::vector<game::GameTaskResult> run(game::GameTask task) {
        std::vector<game::GameTaskResult> results;
        for (auto& a : task.actions()) {
            if (auto* work = std::get_if<game::GameTask::Work>(&a)) {
                if (auto r = work->run())
                    results.push_back(std::move(*r));
            } else if (auto* done = std::get_if<game::GameTask::Done>(&a)) {
                results.push_back(std::move(done->message));
            }
        }
        return results;
    }

    // The validator the game compiles its shaders with: the stand-in unless a test brings the real one.
    virtual gpu::WgslValidator& game_validator() { return validator; }

    TempDir data;
    ui::ManualClock clock{kStart};
    StandInValidator validator;
    ui::TextSystem text;
    std::unique_ptr<game::Game> game;
};

}  // namespace gf::test
