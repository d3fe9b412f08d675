// The tick's fixed order, recorded by the session: the intro's phases first, then in play the blip and
// the game's own steps; at most one message per tick, handed back to the game on its own.
#include "app_harness.h"

#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "platform/ui/widgets/container.h"

#include <gtest/gtest.h>

namespace gf::app::test {
namespace {

using Lines = std::vector<std::string>;
using Task = ui::Task<Message>;

// The one game message a tick returned, by name; empty when it returned none.
std::string returned(Task& task) {
    // A tick that returned nothing gives the empty name, so a frame without a message appears as
    // "" in the expected list.
    if (task.empty())
        return "";
    // Anything but one Done action fails: a second action fails this check, and an action that is
    // not a message returns "not a message".
    EXPECT_EQ(task.actions().size(), 1u);
    auto* done = std::get_if<Task::Done>(&task.actions()[0]);
    if (done == nullptr)
        return "not a message";
    return name_of(done->message);
}

TEST(TickTest, TheBlipComesBeforeTheGamesStepsAndTheirMessageGoesBackAlone) {
    Harness h;
    h.play();
    // One scripted message per frame, in order, so the three frames should return SaveProgress,
    // nothing, then ContinueTutorial.
    h.script->tick_messages = {world::GameMessage{world::game_message::SaveProgress{}}, std::nullopt,
                               world::GameMessage{world::game_message::ContinueTutorial{}}};
    std::vector<std::string> sent;
    for (int frame = 0; frame < 3; ++frame) {
        Task task = h.send(message::Tick{h.clock->now()});
        sent.push_back(returned(task));
        // Advancing 7 ms between frames gives each tick its own instant.
        h.clock->advance(7ms);
    }
    EXPECT_EQ(h.script->log, (Lines{"blip", "game tick", "blip", "game tick", "blip", "game tick"}));
    EXPECT_EQ(sent, (Lines{"Game(SaveProgress)", "", "Game(ContinueTutorial)"}));
}

// Adapts the application to the runner with an empty view, so only update and the subscription act
// during the frame.
struct TickApp {
    using Message = app::Message;
    Glimmerfen* app;
    ui::Task<Message> update(Message m) { return app->update(std::move(m)); }
    ui::Element<Message> view() const { return ui::widget::Space<Message>(); }
    ui::Subscription<Message> subscription() const { return app->subscription(); }
};

TEST(TickTest, AGameMessageFromTheTickReachesTheGameOnItsOwnInTheSameFrame) {
    Harness h;
    h.play();
    h.script->tick_messages = {world::GameMessage{world::game_message::EndTransition{}}};
    ui::ManualRuntime runtime;
    ui::TextSystem text;
    ui::Runner<TickApp> runner(TickApp{&*h.app}, runtime, *h.clock, text);
    ui::DrawList list;
    // One redraw fires the frame subscription's Tick. The game message that tick returns then goes
    // back through update within the same redraw, which is why the log ends with update
    // EndTransition.
    runner.redraw(list);
    EXPECT_EQ(h.script->log, (Lines{"blip", "game tick", "update EndTransition"}));
}

TEST(TickTest, ABlipOnEachFrameOnWhichTheLineGrewAndNoneWithoutSound) {
    Harness h;
    h.play();
    h.script->in_editor = true;
    // The line grows on frames 1, 2 and 4.
    const std::vector<bool> grew{true, true, false, true, false};
    for (bool g : grew) {
        h.script->speaker = g ? std::optional(world::DialogueCharacter::Player) : std::nullopt;
        h.send(message::Tick{h.clock->now()});
        h.clock->advance(7ms);
    }
    EXPECT_EQ(h.sound->blips, 3);

    Harness silent;
    // With audio failing, the harness plays without sound, and the log must show the game tick
    // with no blip before it.
    silent.audio_fails = true;
    silent.play();
    silent.script->speaker = world::DialogueCharacter::Rodedad;
    silent.send(message::Tick{silent.clock->now()});
    EXPECT_EQ(silent.script->log, (Lines{"game tick"})) << "without sound the typing is not asked";
}

TEST(TickTest, ABlipThatCannotPlayPrintsItsErrorAlone) {
    Harness h;
    // With zero blips per set the blip cannot play; its error is the only console line and the
    // game step still runs after it.
    h.sound->blips_per_set = 0;
    h.play();
    h.script->speaker = world::DialogueCharacter::Rodedad;
    h.send(message::Tick{h.clock->now()});
    EXPECT_EQ(h.console.lines, Lines{"No blips!"});
    EXPECT_EQ(h.script->log, (Lines{"blip", "game tick"})) << "the tick goes on";
}

TEST(TickTest, NothingRunsOnTheTitleScreen) {
    Harness h;
    h.boot();
    Task task = h.send(message::Tick{h.clock->now()});
    // On the title screen a tick returns no task and asks nothing of the session.
    EXPECT_TRUE(task.empty());
    EXPECT_TRUE(h.script->log.empty());
}

// The title moves only through input and the start-up answers, so the window draws it only then; the
// intro and everything in play move with time and want every frame.
TEST(TickTest, OnlyTheTitleAndFailureScreensStandStill) {
    Harness h;
    h.boot();
    EXPECT_FALSE(h.app->animating()) << "title while loading";
    h.load_everything();
    EXPECT_FALSE(h.app->animating()) << "title with its buttons";
    h.send(message::NewGame{});
    EXPECT_TRUE(h.app->animating()) << "intro";
    Harness playing;
    playing.play();
    EXPECT_TRUE(playing.app->animating()) << "in play";
    // Forcing the failure state directly, without a real failure, is enough to check animating.
    playing.app->state = state::Failed{};
    EXPECT_FALSE(playing.app->animating()) << "failure screen";
}

class IntroTickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.load_everything();
        h.send(message::NewGame{});
        // Phase times are measured from this instant, the one at which NewGame started the intro.
        start = h.clock->now();
    }
    std::uint8_t tick_at(ui::Instant at) {
        h.send(message::Tick{at});
        // 0 means no intro, so tick_at reports 0 once the intro has ended.
        return h.app->intro ? h.app->intro->phase : 0;
    }
    Harness h;
    ui::Instant start;
};

TEST_F(IntroTickTest, PhasesAdvanceOnlyWhenStrictlyMoreThanTheirTimeHasPassed) {
    // Phase 1 lasts 8.5 s: at exactly start + 8500 ms it stays 1, one nanosecond later it becomes
    // 2, and that later instant becomes phase_started_at.
    EXPECT_EQ(tick_at(start + 8500ms), 1) << "exactly 8.5 s does not advance";
    EXPECT_EQ(tick_at(start + 8500ms + 1ns), 2);
    ui::Instant prompt = start + 8500ms + 1ns;
    EXPECT_EQ(h.app->intro->phase_started_at, prompt);
    // The prompt waits for the name for as long as it takes.
    EXPECT_EQ(tick_at(prompt + 3600s), 2);

    // NameEntered takes its time from the clock, so the clock is set to the frame's instant first;
    // the second passage is measured from there.
    h.clock->set(prompt + 3600s);
    h.send(message::NameEntered{"fen"});
    ui::Instant passage = h.clock->now();
    // Phase 3 lasts 11.5 s and phase 4 lasts 1.5 s, under the same strict rule: equal stays, one
    // nanosecond more moves on.
    EXPECT_EQ(tick_at(passage + 11500ms), 3);
    EXPECT_EQ(tick_at(passage + 11500ms + 1ns), 4);
    ui::Instant fade = passage + 11500ms + 1ns;
    EXPECT_EQ(tick_at(fade + 1500ms), 4);
    // No game is built while the intro is still running.
    EXPECT_TRUE(h.script->seeds.empty());

    // The end: the game starts at the instant the intro began, and takes the typed name.
    Task end = h.send(message::Tick{fade + 1500ms + 1ns});
    EXPECT_FALSE(h.app->intro);
    ASSERT_EQ(h.script->seeds.size(), 1u);
    // The seed's instant is the intro's start, not the tick that ended it.
    EXPECT_EQ(h.script->seeds[0].now, start);
    EXPECT_EQ(h.script->seeds[0].progress.character_name, "Rodedad") << "a new game, not the save";
    // The tick ends there: no game step ran on it.
    EXPECT_EQ(h.script->log, (Lines{"new game", "game 0 finish_intro fen"}));
    EXPECT_TRUE(end.empty());
}

TEST_F(IntroTickTest, AFrameFromBeforeThePhaseBeganCountsAsNoTime) {
    // A frame 60 s before the start counts as no time, and it does not move the phase's start: a
    // frame 1 s after the start still finds phase 1.
    EXPECT_EQ(tick_at(start - 60s), 1);
    EXPECT_EQ(tick_at(start + 1s), 1);
}

TEST_F(IntroTickTest, AfterAResetTheIntrosEndNamesTheNewGameWithoutBuildingAnother) {
    // Dropping the intro and continuing builds game 0 from the save. ResetGame then restarts the
    // intro and builds game 1 at once, so two seeds exist before the intro ends.
    h.app->intro.reset();
    h.send(message::ContinueGame{});
    ASSERT_EQ(h.script->seeds.size(), 1u);
    h.send(message::ResetGame{});
    ASSERT_EQ(h.script->seeds.size(), 2u);
    h.script->log.clear();
    // Phase 4 ticked 2 s after it began is past its 1.5 s, so this tick ends the intro.
    h.app->intro->phase = 4;
    ui::Instant at = h.app->intro->phase_started_at + 2s;
    h.app->intro->typed_name = "wren";
    h.send(message::Tick{at});
    EXPECT_FALSE(h.app->intro);
    EXPECT_EQ(h.script->seeds.size(), 2u) << "the game already exists";
    // The typed name goes to the game already built, numbered 1.
    EXPECT_EQ(h.script->log, Lines{"game 1 finish_intro wren"});
}

TEST_F(IntroTickTest, DuringAnIntroOverAGameInPlayTheGameStillTicks) {
    h.app->intro.reset();
    h.send(message::ContinueGame{});
    h.send(message::ResetGame{});
    h.script->log.clear();
    // The intro here runs over a game in play: the tick still blips and steps the game, and the
    // intro stays.
    h.send(message::Tick{h.clock->now() + 1s});
    EXPECT_TRUE(h.app->intro);
    EXPECT_EQ(h.script->log, (Lines{"blip", "game tick"}));
}

TEST_F(IntroTickTest, AnIntroEndingBeforeTheWorldLoadedLeavesTheTitleScreen) {
    Harness fresh;
    fresh.boot();
    fresh.send(message::NewGame{});
    // This harness never loaded the world, so ending the intro returns to the loading title
    // instead of building a game.
    fresh.app->intro->phase = 4;
    fresh.send(message::Tick{fresh.app->intro->phase_started_at + 2s});
    EXPECT_FALSE(fresh.app->intro);
    EXPECT_NE(fresh.loading(), nullptr);
    EXPECT_TRUE(fresh.script->seeds.empty());
}

}  // namespace
}  // namespace gf::app::test
