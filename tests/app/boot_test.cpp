// Start-up: sound first, then the title screen's state and one batch of the four start-up tasks,
// whose answers may arrive in any order and fill only their own slots.
#include "app/title_screen.h"
#include "app_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace gf::app::test {
namespace {

// Checks a fresh boot with working fakes. Sound opens, so audio is set. The three title slots are
// still pending, since the boot task sits unrun in first_task. No account exists yet, because only
// the leaderboard answer could bring one.
TEST(BootTest, StartsOnTheTitleScreenWithEveryPieceAsTheGameBegins) {
    Harness h;
    Glimmerfen& app = h.boot();
    EXPECT_TRUE(app.audio.has_value());
    ASSERT_NE(h.loading(), nullptr);
    EXPECT_TRUE(h.loading()->world.pending());
    EXPECT_TRUE(h.loading()->dialogue.pending());
    EXPECT_TRUE(h.loading()->progress.pending());
    EXPECT_FALSE(app.leaderboard_account.has_value());
    EXPECT_FALSE(app.intro.has_value());
    EXPECT_TRUE(app.fullscreen);
    EXPECT_EQ(app.profile, "offline_profile");
    EXPECT_TRUE(h.console.lines.empty());
}

// Runs each action of the boot task by hand, in the order the task holds them. Each must be Work,
// and its answer must name one start-up message. The reads of the world and the dialogue go to the
// Workers pool; the save read and the leaderboard activation go to Blocking.
TEST(BootTest, FourTasksAnswerWithTheFourStartUpMessagesAndTheDiskAndNetworkWaitOnTheBlockingPool) {
    Harness h;
    h.boot();
    auto& actions = h.first_task.actions();
    ASSERT_EQ(actions.size(), 4u);
    std::vector<std::string> answers;
    std::vector<ui::Pool> pools;
    for (auto& action : actions) {
        auto* work = std::get_if<ui::Task<Message>::Work>(&action);
        ASSERT_NE(work, nullptr);
        auto answer = work->run();
        ASSERT_TRUE(answer);
        answers.push_back(name_of(*answer));
        pools.push_back(work->pool);
        if (auto* progress = std::get_if<message::ProgressLoaded>(&*answer)) {
            ASSERT_TRUE(progress->progress);
            // The expected name carries the profile, so a match shows the save read went to
            // offline_profile.
            EXPECT_EQ(progress->progress->character_name, "saved in offline_profile")
                << "the save of the game's profile";
        }
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"WorldLoaded", "DialogueLoaded", "ProgressLoaded",
                                                 "LeaderboardActivated"}));
    EXPECT_EQ(pools, (std::vector<ui::Pool>{ui::Pool::Workers, ui::Pool::Workers, ui::Pool::Blocking,
                                            ui::Pool::Blocking}));
}

// With audio_fails set, opening sound fails with "no sound card". Boot prints that once as a Sound
// error and still reaches the title. NewGame then starts the intro without a second console line.
TEST(BootTest, WithoutSoundItSaysSoOnceAndGoesOn) {
    Harness h;
    h.audio_fails = true;
    Glimmerfen& app = h.boot();
    EXPECT_FALSE(app.audio.has_value());
    EXPECT_EQ(h.console.lines, std::vector<std::string>{"Sound error: no sound card"});
    EXPECT_NE(h.loading(), nullptr);
    // Without sound the intro starts without a line.
    h.send(message::NewGame{});
    EXPECT_TRUE(app.intro.has_value());
    EXPECT_EQ(h.console.lines.size(), 1u);
}

// One start-up answer: which one, and whether it failed.
enum class Answer { World, Dialogue, Progress, Leaderboard };

// Answers dialogue and leaderboard with failures, so the test can tell a slot filled with an error
// from a loaded one. The last return only covers values outside the enum.
Message answer_message(Answer answer) {
    switch (answer) {
        case Answer::World:
            return message::WorldLoaded{world::World{}};
        case Answer::Dialogue:
            return message::DialogueLoaded{Err(std::string("3:1: expected a record"))};
        case Answer::Progress:
            return message::ProgressLoaded{PlayerProgress::create("Saved")};
        case Answer::Leaderboard:
            return message::LeaderboardActivated{Err(scorloom::ClientError::request_error("offline"))};
    }
    return message::Quit{};
}

// Tries every arrival order. next_permutation starts from this sorted array and returns false
// after the last ordering, so orders ends at 4! = 24. After each answer, every slot must be filled
// exactly when its own answer has arrived.
TEST(BootTest, InEveryOrderOfTheFourAnswersEachFillsOnlyItsOwnSlot) {
    std::array<Answer, 4> order{Answer::World, Answer::Dialogue, Answer::Progress, Answer::Leaderboard};
    int orders = 0;
    do {
        ++orders;
        SCOPED_TRACE(orders);
        Harness h;
        h.boot();
        std::vector<Answer> arrived;
        for (Answer answer : order) {
            h.send(answer_message(answer));
            arrived.push_back(answer);
            auto has = [&](Answer a) {
                return std::find(arrived.begin(), arrived.end(), a) != arrived.end();
            };
            state::Loading* loading = h.loading();
            ASSERT_NE(loading, nullptr);
            EXPECT_EQ(loading->world.loaded(), has(Answer::World));
            EXPECT_EQ(loading->world.pending(), !has(Answer::World));
            EXPECT_EQ(loading->dialogue.error() != nullptr, has(Answer::Dialogue));
            EXPECT_EQ(loading->dialogue.pending(), !has(Answer::Dialogue));
            EXPECT_EQ(loading->progress.loaded(), has(Answer::Progress));
            EXPECT_EQ(loading->progress.pending(), !has(Answer::Progress));
            // A failed activation never yields an account, whatever came before it.
            EXPECT_FALSE(h.app->leaderboard_account.has_value());
        }
        EXPECT_EQ(*h.loading()->dialogue.error(), "3:1: expected a record");
        // The failed dialogue keeps the title on its status lines: no button, so no game.
        auto items = title_items(*h.loading());
        EXPECT_EQ(items,
                  (std::vector<TitleItem>{{TitleItemKind::Status, "World: Loaded!"},
                                          {TitleItemKind::Status, "Dialogue: 3:1: expected a record"}}));
        // These messages are sent directly, not through a button, and still must build nothing:
        // seeds would record any game the app tried to start.
        h.send(message::ContinueGame{});
        h.send(message::NewGame{});
        EXPECT_NE(h.loading(), nullptr);
        EXPECT_TRUE(h.script->seeds.empty());
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 24);
}

// Slots are not write-once. Each WorldLoaded replaces what the slot held, from error to loaded and
// back to error, and the last message wins.
TEST(BootTest, AnAnswerReplacesWhatItsSlotHeld) {
    Harness h;
    h.boot();
    h.send(message::WorldLoaded{Err(std::string("first"))});
    h.send(message::WorldLoaded{world::World{}});
    EXPECT_TRUE(h.loading()->world.loaded());
    h.send(message::WorldLoaded{Err(std::string("second"))});
    EXPECT_EQ(*h.loading()->world.error(), "second");
}

// After play() the state has left Loading, so late answers, failing ones included, find no slot.
// The session stays, seeds stays at one and nothing is printed.
TEST(BootTest, AnAnswerAfterTheGameStartedIsDropped) {
    Harness h;
    h.play();
    ASSERT_EQ(h.script->seeds.size(), 1u);
    h.send(message::WorldLoaded{Err(std::string("late"))});
    h.send(message::DialogueLoaded{world::DialogueStore{}});
    h.send(message::ProgressLoaded{Err(std::string("late"))});
    EXPECT_NE(h.session(), nullptr);
    EXPECT_EQ(h.script->seeds.size(), 1u);
    EXPECT_TRUE(h.console.lines.empty());
}

// Maps slot states to title items on a bare state::Loading, with no app. In these cases the status
// lines show while either world or dialogue is not loaded. Once both are, the buttons appear and
// the progress slot picks the first row: pending gives the save check line, loaded gives Continue,
// failed gives an empty item.
TEST(BootTest, TheTitleScreenFollowsTheLoads) {
    using K = TitleItemKind;
    struct Case {
        const char* what;
        std::optional<bool> world, dialogue, progress;  // absent: pending; false: failed
        std::vector<TitleItem> items;
    };
    const std::vector<Case> cases{
        {"nothing yet", {}, {}, {}, {{K::Status, "World: Loading..."}, {K::Status, "Dialogue: Loading..."}}},
        {"world loaded, dialogue pending",
         true,
         {},
         true,
         {{K::Status, "World: Loaded!"}, {K::Status, "Dialogue: Loading..."}}},
        {"world failed",
         false,
         true,
         true,
         {{K::Status, "World: bad world"}, {K::Status, "Dialogue: Loaded!"}}},
        {"both loaded, save pending",
         true,
         true,
         {},
         {{K::Status, "Checking for existing save..."},
          {K::NewGameButton, "New game"},
          {K::QuitButton, "Quit"}}},
        {"both loaded, a save",
         true,
         true,
         true,
         {{K::ContinueButton, "Continue"}, {K::NewGameButton, "New game"}, {K::QuitButton, "Quit"}}},
        // A missing or broken save shows no Continue and no error, only an empty place.
        {"both loaded, no save",
         true,
         true,
         false,
         {{K::Empty, ""}, {K::NewGameButton, "New game"}, {K::QuitButton, "Quit"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state::Loading loading;
        // The first arm is written as a Result, so the conditional has one type that the Err arm
        // converts to.
        if (c.world)
            loading.world.fill(*c.world ? Result<world::World, std::string>(world::World{})
                                        : Err(std::string("bad world")));
        if (c.dialogue)
            loading.dialogue.fill(*c.dialogue
                                      ? Result<world::DialogueStore, std::string>(world::DialogueStore{})
                                      : Err(std::string("bad dialogue")));
        if (c.progress)
            loading.progress.fill(*c.progress
                                      ? Result<PlayerProgress, std::string>(PlayerProgress::create("x"))
                                      : Err(std::string("no save")));
        EXPECT_EQ(title_items(loading), c.items);
    }
}

// Continue with a save seeds the game with the saved progress, the app's profile and the clock's
// current instant. Without a save read, Continue falls back to a fresh progress and its default
// name.
TEST(BootTest, ContinueStartsWithTheSaveAndNewGameWithAFreshProgress) {
    {
        Harness h;
        h.load_everything(true);
        h.send(message::ContinueGame{});
        ASSERT_EQ(h.script->seeds.size(), 1u);
        EXPECT_EQ(h.script->seeds[0].progress.character_name, "Saved");
        EXPECT_EQ(h.script->seeds[0].profile, "offline_profile");
        EXPECT_EQ(h.script->seeds[0].now, h.clock->now());
    }
    {
        // Continue without a save read starts a fresh progress.
        Harness h;
        h.load_everything(false);
        h.send(message::ContinueGame{});
        ASSERT_EQ(h.script->seeds.size(), 1u);
        EXPECT_EQ(h.script->seeds[0].progress.character_name, "Rodedad");
    }
}

// With game_fails set, building the game fails, and the app moves to state::Failed instead of
// starting a session.
TEST(BootTest, AGameThatCannotBeBuiltLeavesTheFailureState) {
    Harness h;
    h.game_fails = true;
    h.load_everything();
    h.send(message::ContinueGame{});
    EXPECT_TRUE(std::holds_alternative<state::Failed>(h.app->state));
}

}  // namespace
}  // namespace gf::app::test
