// The tutorial runner on a hand-set clock: the first level's script from the embedded world played
// frame by frame, waits released only by what they wait for, lost checks, the text clearing rule,
// and the messages each action hands back.
#include "game/tutorial/tutorial_overlay.h"
#include "game/tutorial/tutorial_state.h"
#include "game/world/level.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace gf::game {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
namespace act = world::tutorial_action;
namespace chk = world::tutorial_check;
namespace msg = world::game_message;

// Every instant in these tests is an offset from this build time, and Frames logs each frame's
// time as its distance from it.
const ui::Instant kBuilt = ui::Instant{} + 50s;

// Turns a chrono delay into the script's Duration in whole milliseconds, so scripts below can be
// written with millisecond literals.
world::TutorialEvent event(milliseconds delay, world::TutorialAction action) {
    return {Duration::from_millis(static_cast<std::uint64_t>(delay.count())), std::move(action)};
}

// Only the content varies; the position {1, 2} and the top-left baseline are fixed, and every
// other field keeps its default.
act::AddText text(std::string content) {
    return act::AddText{
        .content = std::move(content), .position = {1, 2}, .baseline = world::TextBaseline::SceneTopLeft};
}

// Drives the runner in frames of 10 ms from `from` up to `until`, recording what each frame did.
struct Frames {
    // A reference, so the frames drive and observe the caller's runner, which must outlive this
    // struct.
    TutorialState& tutorial;
    // The last frame's instant; each loop pass advances it before stepping, so the first frame
    // lands 10 ms after it. Tests may also set it directly to skip ahead without logging.
    ui::Instant now;
    std::vector<std::pair<milliseconds, std::string>> log;  // time since built, what happened

    // Frames fall on every 10 ms until the elapsed time reaches `until`: from kBuilt to 7000 ms
    // that is 10, 20, …, 7000 ms. The name is handed to every step.
    void run_until(milliseconds until, std::string_view name = "Mo") {
        while (now - kBuilt < until) {
            now += 10ms;
            // Sizes are taken before the step so a grown text list or a shrunk event queue shows
            // what this frame did.
            const std::size_t texts = tutorial.texts.size();
            const std::size_t events = tutorial.events.size();
            std::optional<world::GameMessage> message = tutorial.step(now, name);
            std::string what;
            // Messages are logged by their variant index, which message_name reproduces for the
            // expected logs.
            if (message)
                what = "message " + std::to_string(message->index());
            // A new text overrides a message from the same frame in the log.
            if (tutorial.texts.size() > texts)
                what = "text: " + tutorial.texts.back().content;
            // Logged only when the frame produced neither message nor text: a consumed event is
            // "wait" if the runner now waits, else "event".
            if (what.empty() && tutorial.events.size() < events)
                what = tutorial.waiting() ? "wait" : "event";
            if (!what.empty())
                log.emplace_back(std::chrono::duration_cast<milliseconds>(now - kBuilt), what);
        }
    }
};

// Same variant-index form as run_until's log entries, so an expected entry can be built from a
// message type.
std::string message_name(const world::GameMessage& m) {
    return std::to_string(m.index());
}

TEST(TutorialTest, FirstLevelScriptOnAFakeClock) {
    auto world = world::load_world();
    ASSERT_TRUE(world) << "the embedded world reads";
    // The first level is the node at index 0 of the world's level graph.
    const world::Level* level = world->levels.node_weight(0);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->tutorial);
    TutorialState tutorial = TutorialState::create(*level->tutorial, kBuilt);
    // A 1.5 s lead-in separates building from the script's start.
    EXPECT_EQ(tutorial.start, kBuilt + 1500ms);
    ASSERT_FALSE(tutorial.events.empty());
    // One queued event per script entry.
    EXPECT_EQ(tutorial.events.size(), level->tutorial->size());

    Frames frames{tutorial, kBuilt};
    frames.run_until(7000ms);
    // Each event runs on the first frame more than its delay after the previous one ran: the first
    // 10 ms after the 1.5 s lead-in, then +1.6 s, +1.0 s and +1.2 s (each a frame later), then the wait.
    const std::string clear = "message " + message_name(msg::ClearText{});
    using Log = std::vector<std::pair<milliseconds, std::string>>;
    // The wait at 5350 ms is logged on the frame after the last text, because an event runs only
    // once its delay after the previous one is strictly exceeded.
    EXPECT_EQ(frames.log, (Log{{1510ms, "text: everything here is made of pixels!"},
                               {3120ms, "text: some pixels are black..."},
                               {4130ms, "text: while others are white"},
                               {5340ms, "text: click 'start' to let Mo explore!"},
                               {5350ms, "wait"}}));
    // shown_at counts on the texts' clock, which begins at the start: 1510 − 1500 = 10 ms;
    // likewise 3120 − 1500 = 1620 ms below.
    EXPECT_EQ(tutorial.texts[0].shown_at, 10ms);
    EXPECT_EQ(tutorial.texts[1].shown_at, 1620ms);
    // The embedded script gives its third text opaque black RGBA, anchored at the scene's
    // bottom-right corner with a negative offset.
    EXPECT_EQ(tutorial.texts[2].colour, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_TRUE(tutorial.texts[0].background);
    EXPECT_EQ(tutorial.texts[2].baseline, world::TextBaseline::SceneBottomRight);
    EXPECT_EQ(tutorial.texts[2].position, (Vec2{-512, -440}));

    // Stopping is not what it waits for; starting a run is.
    tutorial.check(chk::Stop{}, kBuilt + 6000ms);
    tutorial.check(chk::NodeCreated{}, kBuilt + 6000ms);
    EXPECT_TRUE(tutorial.waiting());
    // This check releases the wait, and the following delay counts from 7000 ms.
    tutorial.check(chk::Run{}, kBuilt + 7000ms);
    EXPECT_FALSE(tutorial.waiting());
    // frames.now was left at 7000 ms by the first run, so logging resumes at 7010 ms.
    frames.log.clear();
    frames.run_until(10100ms);
    // The clear comes on the first frame after the check at 7000 ms. Each later text comes 1.5 s
    // plus one frame after the one before: 7020 + 1510 = 8530, and 8530 + 1510 = 10040.
    EXPECT_EQ(frames.log, (Log{{7010ms, clear},
                               {7020ms, "text: Mo falls through black pixels,"},
                               {8530ms, "text: and white pixels are solid..."},
                               {10040ms, "text: click 'stop' when you want to end the simulation!"},
                               {10050ms, "wait"}}));
    // The clear stamped the four earlier texts at 7.01 s − 1.5 s on the texts' clock.
    ASSERT_EQ(tutorial.texts.size(), 7u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tutorial.texts[i].fade_out, 5510ms);
    // Texts added after a clear carry no fade_out stamp.
    EXPECT_FALSE(tutorial.texts[4].fade_out);

    // The next clear, long after, removes those four and stamps the rest.
    tutorial.check(chk::Stop{}, kBuilt + 12000ms);
    // Jumping the clock skips the frames between 10100 and 12000 ms, so the next frame is 12010
    // ms.
    frames.now = kBuilt + 12000ms;
    frames.log.clear();
    frames.run_until(12010ms);
    EXPECT_EQ(frames.log, (Log{{12010ms, clear}}));
    // The four texts stamped at 5510 ms faded long before 10510 ms on the texts' clock (5510 + 800
    // < 10510), so only the last three remain.
    ASSERT_EQ(tutorial.texts.size(), 3u);
    EXPECT_EQ(tutorial.texts[0].content, "Mo falls through black pixels,");
    // The clear at 12010 ms stamps each survivor with 12010 − 1500 = 10510 ms.
    for (const TextElement& t : tutorial.texts)
        EXPECT_EQ(t.fade_out, 10510ms);
}

TEST(TutorialTest, EmptyScriptEndsOnItsFirstFrame) {
    TutorialState tutorial = TutorialState::create({}, kBuilt);
    // The step is at the build instant itself, 1.5 s before the script's start.
    auto message = tutorial.step(kBuilt, "Mo");
    ASSERT_TRUE(message);
    EXPECT_TRUE(std::holds_alternative<msg::EndTutorial>(*message)) << "before its start, without waiting";
}

TEST(TutorialTest, EndsAfterItsLastEvent) {
    std::vector<world::TutorialEvent> script{event(0ms, act::Send{msg::Run{}})};
    TutorialState tutorial = TutorialState::create(script, kBuilt);
    // A 0 ms delay after the 1.5 s lead-in is not exceeded at exactly 1500 ms, so nothing runs
    // yet.
    EXPECT_FALSE(tutorial.step(kBuilt + 1500ms, "Mo")) << "the delay must be strictly exceeded";
    auto first = tutorial.step(kBuilt + 1501ms, "Mo");
    ASSERT_TRUE(first);
    EXPECT_TRUE(std::holds_alternative<msg::Run>(*first));
    // With the queue empty, the next step hands back EndTutorial.
    auto next = tutorial.step(kBuilt + 1502ms, "Mo");
    ASSERT_TRUE(next);
    EXPECT_TRUE(std::holds_alternative<msg::EndTutorial>(*next));
}

TEST(TutorialTest, WaitForASineNodeIsNotReleasedByAnAddNode) {
    std::vector<world::TutorialEvent> script{
        event(0ms, act::WaitFor{chk::NodeCreated{nodes::ShaderFunction::Sin}}),
        event(0ms, act::Send{msg::Stop{}})};
    TutorialState tutorial = TutorialState::create(script, kBuilt);
    // At 2 s the wait is taken as the first event, and it returns no message.
    EXPECT_FALSE(tutorial.step(kBuilt + 2s, "Mo"));
    ASSERT_TRUE(tutorial.waiting());
    // NodeCreated compares the node's function, so an Add node does not release a wait for Sin,
    // and neither does an unrelated Compile.
    tutorial.check(chk::NodeCreated{nodes::ShaderFunction::Add}, kBuilt + 3s);
    tutorial.check(chk::Compile{}, kBuilt + 3s);
    EXPECT_TRUE(tutorial.waiting());
    // Stepping while waiting yields nothing and leaves the following event queued.
    EXPECT_FALSE(tutorial.step(kBuilt + 4s, "Mo"));
    tutorial.check(chk::NodeCreated{nodes::ShaderFunction::Sin}, kBuilt + 5s);
    EXPECT_FALSE(tutorial.waiting());
    // The Stop's 0 ms delay counts from the 5 s check and must be strictly exceeded, so it comes
    // at 5 s + 1 ms.
    EXPECT_FALSE(tutorial.step(kBuilt + 5s, "Mo")) << "the next delay counts from the check";
    auto sent = tutorial.step(kBuilt + 5s + 1ms, "Mo");
    ASSERT_TRUE(sent);
    EXPECT_TRUE(std::holds_alternative<msg::Stop>(*sent));
}

TEST(TutorialTest, CheckWhileNotWaitingIsLost) {
    std::vector<world::TutorialEvent> script{event(1000ms, act::ClearText{}),
                                             event(0ms, act::WaitFor{chk::Run{}}),
                                             event(0ms, act::Send{msg::Stop{}})};
    TutorialState tutorial = TutorialState::create(script, kBuilt);
    // This check comes while the first event, due after 1500 + 1000 ms, has not run, so no wait is
    // pending.
    tutorial.check(chk::Run{}, kBuilt + 2000ms);
    // The check changed nothing: the first delay still counts from the start.
    EXPECT_FALSE(tutorial.step(kBuilt + 2500ms, "Mo"));
    // At 2510 ms the clear runs and hands back its message; at 2500 ms its delay was not yet
    // exceeded.
    EXPECT_TRUE(tutorial.step(kBuilt + 2510ms, "Mo"));
    // The WaitFor is taken on the next frame and returns nothing.
    EXPECT_FALSE(tutorial.step(kBuilt + 2520ms, "Mo"));
    EXPECT_TRUE(tutorial.waiting()) << "the earlier run does not count for the wait";
    // Seven seconds later the Stop still has not been sent.
    EXPECT_FALSE(tutorial.step(kBuilt + 9s, "Mo"));
}

TEST(TutorialTest, ActionsHandBackTheirMessages) {
    world::DialogueMessage line{"hello", world::DialogueCharacter::Rodedad};
    std::vector<world::TutorialEvent> script{event(0ms, act::SetConnectorPulse{true}),
                                             event(0ms, act::AddDialogueMessage{line}),
                                             event(0ms, act::Send{msg::OpenEditor{3}})};
    TutorialState tutorial = TutorialState::create(script, kBuilt);
    // The first event runs 10 ms after the start; the pulse comes back wrapped in a NodeAction
    // holding the node editor's SetConnectorPulse.
    auto pulse = tutorial.step(kBuilt + 1510ms, "Mo");
    ASSERT_TRUE(pulse);
    const auto* node_action = std::get_if<msg::NodeAction>(&*pulse);
    ASSERT_NE(node_action, nullptr);
    const auto* set = std::get_if<nodes::node_editor_action::SetConnectorPulse>(&node_action->action);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->on);

    // Each later 0 ms event runs on the step 10 ms after the one before.
    auto dialogue = tutorial.step(kBuilt + 1520ms, "Mo");
    ASSERT_TRUE(dialogue);
    ASSERT_TRUE(std::holds_alternative<msg::AddDialogueMessage>(*dialogue));
    EXPECT_EQ(std::get<msg::AddDialogueMessage>(*dialogue).message, line);

    auto open = tutorial.step(kBuilt + 1530ms, "Mo");
    ASSERT_TRUE(open);
    ASSERT_TRUE(std::holds_alternative<msg::OpenEditor>(*open));
    // OpenEditor carries the level number given in the script.
    EXPECT_EQ(std::get<msg::OpenEditor>(*open).level, 3u);
}

TEST(TutorialTest, ArrowWaitIsReleasedByAClickThroughTheOverlay) {
    std::vector<world::TutorialEvent> script{
        event(0ms, act::WaitWithArrow{world::TextBaseline::SceneBottomCentre}), event(0ms, text("after"))};
    TutorialState tutorial = TutorialState::create(script, kBuilt);
    ui::ManualClock clock(kBuilt);
    LetterSource letters;
    // The overlay reads the runner and the hand-set clock and draws glyphs from the letter source.
    TutorialOverlay overlay(tutorial, clock, letters);
    const ui::Event press = ui::MouseEvent{ui::mouse::ButtonPressed{ui::MouseButton::Right}};
    // Before the arrow wait is reached, a press gives no message.
    EXPECT_FALSE(overlay.update(press).message) << "no arrow yet";

    // Taking the WaitWithArrow event sets the arrow to its baseline and returns no message.
    EXPECT_FALSE(tutorial.step(kBuilt + 1510ms, "Mo"));
    ASSERT_EQ(tutorial.arrow, world::TextBaseline::SceneBottomCentre);
    // A release or a cursor move does not continue; the right-button press below does.
    EXPECT_FALSE(overlay.update(ui::MouseEvent{ui::mouse::ButtonReleased{}}).message);
    EXPECT_FALSE(overlay.update(ui::MouseEvent{ui::mouse::CursorMoved{{3, 4}}}).message);
    auto action = overlay.update(press);
    EXPECT_EQ(action.status, ui::EventStatus::Ignored) << "the press also reaches the editor";
    ASSERT_TRUE(action.message);
    EXPECT_TRUE(std::holds_alternative<msg::ContinueTutorial>(*action.message));

    // The game turns that message into the check.
    tutorial.check(chk::ContinueTutorial{}, kBuilt + 2s);
    EXPECT_FALSE(tutorial.arrow);
    EXPECT_FALSE(tutorial.waiting());
    EXPECT_FALSE(tutorial.step(kBuilt + 2s + 10ms, "Mo"));
    EXPECT_EQ(tutorial.texts.size(), 1u);
    // The following text appears at 2010 ms, which is 510 ms on the texts' clock (2010 − 1500).
    EXPECT_EQ(tutorial.texts[0].shown_at, 510ms);
}

TEST(TutorialTest, ClearTextsStampsThenRemovesAfterTheFade) {
    // Three default texts; only the first is left without a fade_out stamp.
    std::vector<TextElement> texts(3);
    texts[1].fade_out = 1000ms;
    texts[2].fade_out = 1500ms;
    TutorialState::clear_texts(texts, 1800ms);
    // 1000 + 800 is not earlier than 1800: it stays with its old stamp; the fresh one is stamped.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].fade_out, 1800ms);
    EXPECT_EQ(texts[1].fade_out, 1000ms);
    EXPECT_EQ(texts[2].fade_out, 1500ms);

    // At 1801 ms the text stamped 1000 ms has faded (1000 + 800 = 1800 < 1801) and is removed;
    // 1500 + 800 = 2300 keeps the other one.
    TutorialState::clear_texts(texts, 1801ms);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].fade_out, 1800ms);
    EXPECT_EQ(texts[1].fade_out, 1500ms);

    // At 2601 ms both remaining stamps have passed their fade: 1800 + 800 and 1500 + 800 are both
    // below 2601.
    TutorialState::clear_texts(texts, 2601ms);
    EXPECT_TRUE(texts.empty());
}

}  // namespace
}  // namespace gf::game
