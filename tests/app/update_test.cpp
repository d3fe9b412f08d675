// Every arm of the update: what each message does to the state and which console line it prints,
// word for word, and the tasks it returns.
#include "app_harness.h"
#include "game/progress/progress.h"
#include "platform/ui/test_fonts.h"
#include "support/app_view.h"
#include "support/save_folder.h"

#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "platform/ui/widgets/container.h"

#include <gtest/gtest.h>

namespace gf::app::test {
namespace {

using Lines = std::vector<std::string>;

TEST(UpdateTest, NewGameStartsTheIntroAndTheMusicOnce) {
    Harness h;
    h.boot();
    h.send(message::NewGame{});
    ASSERT_TRUE(h.app->intro);
    // A new intro starts at phase 1 with the default name rodedad, and both its instants are the
    // current clock.
    EXPECT_EQ(h.app->intro->typed_name, "rodedad");
    EXPECT_EQ(h.app->intro->phase, 1);
    EXPECT_EQ(h.app->intro->started_at, h.clock->now());
    EXPECT_EQ(h.app->intro->phase_started_at, h.clock->now());
    // Three seconds later, with a name typed, a second NewGame must replace the intro with a fresh
    // one.
    h.clock->advance(3s);
    h.send(message::NameEntered{"fen"});
    h.send(message::NewGame{});
    // A second press replaces the intro; the music plays on.
    EXPECT_EQ(h.app->intro->typed_name, "rodedad");
    EXPECT_EQ(h.app->intro->phase, 1);
    // started_at is the later clock, so this is a new intro and not the old one.
    EXPECT_EQ(h.app->intro->started_at, h.clock->now());
    // A single music start and a single console line mean the second press neither restarted the
    // music nor printed again.
    EXPECT_EQ(h.sound->music_starts, 1);
    EXPECT_EQ(h.console.lines, Lines{"Playin' some tunes!"});
}

TEST(UpdateTest, MusicThatCannotStartIsReportedAndTriedAgainByTheNextNewGame) {
    Harness h;
    // Music failing on the first press: the intro still starts and the error is printed. The
    // second press tries again and prints its line again, and only that successful start counts in
    // music_starts.
    h.sound->music_fails = true;
    h.boot();
    h.send(message::NewGame{});
    EXPECT_TRUE(h.app->intro);
    h.sound->music_fails = false;
    h.send(message::NewGame{});
    EXPECT_EQ(h.console.lines,
              (Lines{"Playin' some tunes!", "Failed to start music: device busy", "Playin' some tunes!"}));
    EXPECT_EQ(h.sound->music_starts, 1);
}

TEST(UpdateTest, NameEnteredStoresTheNameAndJumpsToTheSecondPassageFromEveryPhase) {
    // Phase 3 is the second passage. From each phase 1 to 4, NameEntered stores the name, jumps to
    // 3 and restarts the phase clock, while started_at keeps the intro's own start.
    for (std::uint8_t phase : {1, 2, 3, 4}) {
        SCOPED_TRACE(int(phase));
        Harness h;
        h.boot();
        h.send(message::NewGame{});
        h.app->intro->phase = phase;
        // The 2 s advance keeps started_at apart from now, so the last check can tell the two
        // clocks apart.
        h.clock->advance(2s);
        h.send(message::NameEntered{"swizzle"});
        EXPECT_EQ(h.app->intro->typed_name, "swizzle");
        EXPECT_EQ(h.app->intro->phase, 3);
        EXPECT_EQ(h.app->intro->phase_started_at, h.clock->now());
        EXPECT_NE(h.app->intro->started_at, h.clock->now());
    }
}

TEST(UpdateTest, NameEnteredWithoutAnIntroNamesTheGameInPlayOrIsDropped) {
    Harness h;
    h.boot();
    // With no intro and no game the name is dropped, and the title stays on its loading screen.
    h.send(message::NameEntered{"nobody"});
    EXPECT_FALSE(h.app->intro);
    EXPECT_NE(h.loading(), nullptr);
    h.play();
    // In play the name reaches the session, which logs it as name fen.
    h.send(message::NameEntered{"fen"});
    EXPECT_EQ(h.script->log, Lines{"name fen"});
}

TEST(UpdateTest, ResetGameOnlyActsDuringPlay) {
    Harness h;
    h.boot();
    // Before anything has loaded, ResetGame starts no intro.
    h.send(message::ResetGame{});
    EXPECT_FALSE(h.app->intro);
    h.load_everything();
    // While a new game's intro runs the game does not exist yet: nothing happens either.
    h.send(message::NewGame{});
    h.console.lines.clear();
    h.clock->advance(1s);
    auto intro_started = h.app->intro->started_at;
    // ResetGame during a new game's intro leaves started_at unchanged, prints nothing and builds
    // no seed.
    h.send(message::ResetGame{});
    EXPECT_EQ(h.app->intro->started_at, intro_started);
    EXPECT_TRUE(h.console.lines.empty());
    EXPECT_TRUE(h.script->seeds.empty());
}

TEST(UpdateTest, ResetGameDuringPlayRestartsTheIntroAndBuildsAFreshGameFromTheOldWorld) {
    Harness h;
    h.play();
    h.script->log.clear();
    world::DialogueStore store;
    store.store["start"] = world::Dialogue{{{"hello", world::DialogueCharacter::Rodedad}}, 2};
    h.script->seeds.clear();
    // A game whose dialogue has been played through: its queues are no longer empty.
    auto& playing = std::get<state::Playing>(h.app->state);
    // A seed whose progress is named Fen and which holds one taken dialogue. The reset can then be
    // seen to keep the world, store and profile while starting from a fresh progress with emptied
    // queues.
    GameSeed played{world::World{}, store, PlayerProgress::create("Fen"), h.clock->now(), "offline_profile"};
    played.dialogue.taken.push_back(store.store["start"]);
    playing.game = std::make_unique<RecordingSession>(h.script, std::move(played));
    h.clock->advance(10s);
    h.send(message::NewGame{});  // music on; the reset must not start it again
    // Dropping the intro returns to play while the music stays counted as started.
    h.app->intro.reset();
    h.console.lines.clear();

    h.send(message::ResetGame{});
    ASSERT_TRUE(h.app->intro);
    EXPECT_EQ(h.app->intro->phase, 1);
    EXPECT_EQ(h.app->intro->typed_name, "rodedad");
    EXPECT_EQ(h.console.lines, Lines{"Resetting the game!"});
    EXPECT_EQ(h.sound->music_starts, 1);
    ASSERT_EQ(h.script->seeds.size(), 1u);
    const GameSeed& seed = h.script->seeds[0];
    EXPECT_EQ(seed.progress.character_name, "Rodedad");
    EXPECT_TRUE(seed.progress.level_progress.empty());
    // The new seed's instant is the clock at the reset, 10 s after play began.
    EXPECT_EQ(seed.now, h.clock->now());
    EXPECT_EQ(seed.profile, "offline_profile");
    // The whole store again, its queues emptied.
    EXPECT_EQ(seed.dialogue.store, store.store);
    EXPECT_TRUE(seed.dialogue.taken.empty());
    EXPECT_TRUE(seed.dialogue.pending.empty());
    // Only the new session remains, so replacing the game destroyed the old one.
    EXPECT_EQ(h.script->sessions_alive, 1) << "the old game is dropped";
    EXPECT_NE(h.session(), nullptr);
}

TEST(UpdateTest, GameMessagesReachOnlyAGameInPlayBothInOrderWithTheirTasksFirstBeforeSecond) {
    Harness h;
    h.boot();
    // Before play, a Game message is dropped: the task is empty and the session logs nothing.
    auto dropped = h.send(message::Game{world::game_message::Run{}, world::game_message::Stop{}});
    EXPECT_TRUE(dropped.empty());
    EXPECT_TRUE(h.script->log.empty());

    h.play();
    // Both messages reach the session in order, and their tasks come back in that order: Run's
    // answer first, then Click's, which the recording session answers as after other.
    auto task = h.send(message::Game{world::game_message::Run{}, world::game_message::Click{}});
    EXPECT_EQ(h.script->log, (Lines{"update Run", "update Click"}));
    ASSERT_EQ(task.actions().size(), 2u);
    auto answer = [&](std::size_t i) {
        return std::get<message::OpenUrl>(std::get<ui::Task<Message>::Done>(task.actions()[i]).message)
            .address;
    };
    EXPECT_EQ(answer(0), "after Run");
    EXPECT_EQ(answer(1), "after other");

    h.script->log.clear();
    // A missing second message is skipped: one update runs and the task holds one action.
    auto single = h.send(message::Game{world::game_message::Stop{}, std::nullopt});
    EXPECT_EQ(h.script->log, Lines{"update Stop"});
    EXPECT_EQ(single.actions().size(), 1u);
}

TEST(UpdateTest, ConsoleLinesOfTheSimpleArms) {
    // Each case gives the message, an optional error for the desktop's link opener, and the exact
    // console lines expected.
    struct Case {
        const char* what;
        Message message;
        std::optional<std::string> url_error;
        Lines lines;
    };
    std::vector<Case> cases;
    cases.push_back({"a failed save",
                     message::SaveFinished{std::string("disk full")},
                     {},
                     {"Failed to save game: disk full"}});
    cases.push_back({"a save that worked", message::SaveFinished{std::nullopt}, {}, {}});
    cases.push_back({"a link that opened", message::OpenUrl{"https://example.org/"}, {}, {}});
    cases.push_back({"a link that did not",
                     message::OpenUrl{"https://example.org/"},
                     std::string("no browser"),
                     {"Failed to open browser! no browser"}});
    cases.push_back({"a failed registration",
                     message::LeaderboardActivated{Err(scorloom::ClientError::request_error("offline"))},
                     {},
                     {"Could not activate scorloom! Reason: " +
                      scorloom::ClientError::request_error("offline").to_string()}});
    cases.push_back(
        {"a form message without an account", message::LeaderboardEvent{scorloom::OpenForm{}}, {}, {}});
    // Each case runs on a freshly booted harness. None may return a task or create a leaderboard
    // account, and only the failing ones print, word for word.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        // A set url_error makes opening the link fail with that text, which the console line then
        // carries.
        h.url_error = c.url_error;
        h.boot();
        auto task = h.send(std::move(c.message));
        EXPECT_TRUE(task.empty());
        EXPECT_EQ(h.console.lines, c.lines);
        EXPECT_FALSE(h.app->leaderboard_account);
    }
}

TEST(UpdateTest, OpenUrlAsksTheDesktopForThatAddress) {
    Harness h;
    h.boot();
    // The address reaches the desktop unchanged, recorded in opened_urls.
    h.send(message::OpenUrl{"https://marrowtide.games/"});
    EXPECT_EQ(h.opened_urls, Lines{"https://marrowtide.games/"});
}

TEST(UpdateTest, QuitExitsAndEndsLeaderboardRequestsInFlight) {
    Harness h;
    h.boot();
    // The abort handle is kept before Quit. Quit returns exactly one Exit action and has set the
    // abort by the time it returns.
    auto abort = h.services.leaderboard.abort;
    EXPECT_FALSE(abort->aborted());
    auto task = h.send(message::Quit{});
    ASSERT_EQ(task.actions().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ui::Task<Message>::Exit>(task.actions()[0]));
    EXPECT_TRUE(abort->aborted());
}

TEST(UpdateTest, TheApplicationGoingAwayEndsLeaderboardRequestsToo) {
    Harness h;
    auto abort = h.services.leaderboard.abort;
    h.boot();
    // Moved into the runner and back: only the last owner's end counts.
    Glimmerfen moved = std::move(*h.app);
    h.app.reset();
    EXPECT_FALSE(abort->aborted());
    { Glimmerfen gone = std::move(moved); }
    EXPECT_TRUE(abort->aborted());
}

// The window-mode task through the runner, with and without a window.
struct WindowApp {
    using Message = app::Message;
    Glimmerfen* app;
    ui::Task<Message> update(Message m) { return app->update(std::move(m)); }
    ui::Element<Message> view() const { return ui::widget::Space<Message>(); }
    ui::Subscription<Message> subscription() const { return app->subscription(); }
};

// The booted game on a runner attached to window 42, keeping the modes the window is asked for.
struct AttachedGame {
    // Members are initialised in declaration order: the harness before app, which boots it, and
    // runtime and text before the runner that takes them.
    Harness h;
    Glimmerfen& app = h.boot();
    ui::ManualRuntime runtime;
    ui::TextSystem text;
    ui::Runner<WindowApp> runner{WindowApp{&app}, runtime, *h.clock, text};
    std::vector<std::pair<ui::WindowId, window::WindowMode>> applied;

    AttachedGame() {
        // Every mode the runner asks of the window is recorded with its window id, in order.
        runner.attach_window(
            42, [this](ui::WindowId id, window::WindowMode mode) { applied.emplace_back(id, mode); });
    }
};

TEST(UpdateTest, F11TogglesWindowedAndBackOnTheLatestWindow) {
    AttachedGame game;
    Glimmerfen& app = game.app;
    auto& runner = game.runner;
    const auto& applied = game.applied;

    auto press = [&](ui::NamedKey key) {
        runner.handle_event(ui::KeyboardEvent{ui::keyboard::KeyPressed{key, {}, ""}});
    };
    // The game starts fullscreen, so the first F11 asks for Windowed and the second for
    // BorderlessFullscreen, both on window 42.
    press(ui::NamedKey::F11);
    EXPECT_FALSE(app.fullscreen);
    press(ui::NamedKey::F11);
    EXPECT_TRUE(app.fullscreen);
    using Mode = window::WindowMode;
    EXPECT_EQ(applied, (std::vector<std::pair<ui::WindowId, Mode>>{{42, Mode::Windowed},
                                                                   {42, Mode::BorderlessFullscreen}}));
}

// Without a window manager the opening fullscreen is never granted and the window goes windowed by
// itself: the flag follows, so that the first F11 asks for fullscreen, a change one can see.
TEST(UpdateTest, TheFullscreenFlagFollowsAModeTheWindowTookByItself) {
    // A mode change reported by the window only updates the flag; F11 is the only thing that sends
    // a request.
    AttachedGame game;
    Glimmerfen& app = game.app;
    auto& runner = game.runner;
    const auto& applied = game.applied;
    using Mode = window::WindowMode;
    auto mode_changed = [&](Mode mode) {
        runner.handle_event(ui::WindowEvent{ui::window_event::ModeChanged{mode}});
    };

    mode_changed(Mode::BorderlessFullscreen);  // what the flag says already
    EXPECT_TRUE(app.fullscreen);
    EXPECT_TRUE(applied.empty());

    mode_changed(Mode::Windowed);  // the fullscreen given up
    EXPECT_FALSE(app.fullscreen);
    mode_changed(Mode::Windowed);  // told twice: nothing more
    EXPECT_FALSE(app.fullscreen);

    // With the flag now false, F11 asks for fullscreen, the change one can see.
    runner.handle_event(ui::KeyboardEvent{ui::keyboard::KeyPressed{ui::NamedKey::F11, {}, ""}});
    EXPECT_TRUE(app.fullscreen);
    ASSERT_FALSE(applied.empty());
    EXPECT_EQ(applied.back(), (std::pair<ui::WindowId, Mode>{42, Mode::BorderlessFullscreen}));
    // The window already windowed is at most asked to stay so; never to go fullscreen before F11.
    for (std::size_t i = 0; i + 1 < applied.size(); ++i)
        EXPECT_EQ(applied[i].second, Mode::Windowed);
}

TEST(UpdateTest, TheWindowModeTaskDoesNothingWithoutAWindow) {
    // Without a window id the task is empty. With window 3 and false it holds exactly one
    // SetWindowMode to Windowed.
    EXPECT_TRUE(set_window_mode(std::nullopt, true).empty());
    auto task = set_window_mode(ui::WindowId{3}, false);
    ASSERT_EQ(task.actions().size(), 1u);
    auto& change = std::get<ui::Task<Message>::SetWindowMode>(task.actions()[0]);
    EXPECT_EQ(change.window, 3u);
    EXPECT_EQ(change.mode, window::WindowMode::Windowed);
}

TEST(UpdateTest, OnlyF12F11AndEscapeMeanAnything) {
    struct Case {
        ui::NamedKey key;
        const char* message;  // nullptr: no message
    };
    const std::vector<Case> cases{
        {ui::NamedKey::F12, "ResetGame"},   {ui::NamedKey::F11, "ToggleFullscreen"},
        {ui::NamedKey::Escape, "Quit"},     {ui::NamedKey::F1, nullptr},
        {ui::NamedKey::Enter, nullptr},     {ui::NamedKey::Character, nullptr},
        {ui::NamedKey::Backspace, nullptr}, {ui::NamedKey::Space, nullptr},
    };
    for (const Case& c : cases) {
        // Every key is tried with shift held: the mapping must not change with it, and keys
        // outside the three give no message.
        auto message = key_to_message(c.key, {.shift = true});
        if (c.message == nullptr) {
            EXPECT_FALSE(message) << int(c.key);
        } else {
            ASSERT_TRUE(message) << c.message;
            EXPECT_EQ(name_of(*message), c.message);
        }
    }
}

// Accepts every shader: the key test needs the game's screens, not its compiler.
class AcceptingValidator final : public gpu::WgslValidator {
  public:
    Result<Ok, std::string> validate(std::string_view) override { return Ok{}; }
};

TEST(UpdateTest, EscapeQuitsFromEveryScreen) {
    gf::test::TempDir data;
    // XDG_DATA_HOME points into a fresh temporary folder for the whole loop.
    gf::test::ScopedEnv xdg{"XDG_DATA_HOME", data.path().c_str()};
    ui::TextSystem text;
    ASSERT_EQ(gf::test::load_game_fonts(text), "");
    const char* screens[] = {"loading title", "title",        "title without a save", "intro",
                             "naming prompt", "level select", "level screen",         "failure"};
    for (const char* screen : screens) {
        SCOPED_TRACE(screen);
        const std::string s = screen;
        // The real game behind the session, with the embedded world and dialogue.
        Harness h;
        // The session factory is the game's own, given a validator that accepts every shader, so
        // the play screens build with the real world and dialogue.
        auto context = std::make_shared<GameContext>();
        context->validator = std::make_shared<AcceptingValidator>();
        context->text = &text;
        context->clock = h.clock;
        h.services.make_game = game_factory(context);
        Glimmerfen& app = h.boot();
        // The loading title stops before any load. Every other screen receives the world, the
        // dialogue and a progress, which is an error for the title without a save.
        if (s != "loading title") {
            h.send(world::world_loaded_message(world::load_world()));
            h.send(world::dialogue_loaded_message(world::load_dialogue_store()));
            if (s == "title without a save") {
                h.send(message::ProgressLoaded{Err(std::string("no save"))});
            } else {
                h.send(message::ProgressLoaded{PlayerProgress::create("Saved")});
            }
        }
        if (s == "intro" || s == "naming prompt")
            h.send(message::NewGame{});
        if (s == "naming prompt")
            app.intro->phase = 2;  // the prompt takes the keys it types with
        if (s == "level select" || s == "level screen")
            h.send(message::ContinueGame{});
        if (s == "level screen") {
            ASSERT_NE(h.session(), nullptr);
            // Opening the editor on the world's starting level gives the level screen.
            h.send(message::Game{world::game_message::OpenEditor{h.session()->world().starting_level},
                                 std::nullopt});
            ASSERT_TRUE(h.session()->in_editor());
        }
        if (s == "failure")
            app.state = state::Failed{};
        // Only the two play screens may have a session; the other six must not.
        ASSERT_EQ(h.session() != nullptr, s == "level select" || s == "level screen");

        // The screen laid out in the window with the pointer over its middle, where its widgets are.
        ui::ManualRuntime runtime;
        ui::Runner<ViewApp> runner(ViewApp{&app}, runtime, *h.clock, text);
        runner.resize({1920, 1080}, 1.0f);
        ui::DrawList list;
        runner.redraw(list);
        // The pointer over the middle puts it above the screen's widgets, so Escape must work even
        // while they could take the input.
        runner.handle_event(ui::MouseEvent{ui::mouse::CursorMoved{{960, 540}}});
        // No exit is requested before Escape, so the request checked next comes from the key
        // alone.
        ASSERT_FALSE(runner.exit_requested());
        runner.handle_event(ui::KeyboardEvent{ui::keyboard::KeyPressed{ui::NamedKey::Escape, {}, ""}});
        EXPECT_TRUE(runner.exit_requested());
    }
}

TEST(UpdateTest, EveryRedrawIsATickWithTheFramesInstant) {
    Harness h;
    Glimmerfen& app = h.boot();
    auto subscription = app.subscription();
    ASSERT_EQ(subscription.frame_handlers().size(), 1u);
    // An instant 77 s past the epoch, so the Tick can be seen to carry the frame's own instant
    // rather than the clock's.
    ui::Instant frame = ui::Instant{} + 77s;
    Message tick = subscription.frame_handlers()[0](frame);
    ASSERT_TRUE(std::holds_alternative<message::Tick>(tick));
    EXPECT_EQ(std::get<message::Tick>(tick).now, frame);
    // Alongside the one frame handler there is exactly one key handler.
    EXPECT_EQ(subscription.key_handlers().size(), 1u);
}

}  // namespace
}  // namespace gf::app::test
