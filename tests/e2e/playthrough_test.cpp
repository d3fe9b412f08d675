// The whole application headless, as a player meets it: the runner's frame with a hand-set clock and a
// task runtime that runs every task to completion, the real game behind the application, the embedded
// documents, a save folder of its own, and fake sound, browser and leaderboard. Everything reaches the
// game through `Glimmerfen::update`: window events pass the view's widgets (the intro's prompt, the
// node editor's event mapping) and each frame is one `Tick` at 144 Hz.
#include "app_harness.h"
#include "game/stand_in_validator.h"
#include "level_screen_buttons.h"
#include "nodes/editor/geometry.h"
#include "platform/ui/runner.h"
#include "platform/ui/test_fonts.h"
#include "support/player_hand.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gf::app::test {
namespace {

using namespace std::chrono_literals;
namespace gm = world::game_message;

constexpr std::chrono::nanoseconds kFrame{6'944'444};  // 144 Hz
constexpr float kWidth = 1920;
constexpr float kHeight = 1080;
constexpr float kAspect = kWidth / kHeight;

// A window pixel over a point of a pan-zoom view: the widget's units are n = w / z + p + (a, −1), and a
// pixel is (n.x, −n.y) · H / 2.
Vec2 pixel_over(Vec2 w, Vec2 pan, float zoom) {
    const Vec2 n{w.x / zoom + pan.x + kAspect, w.y / zoom + pan.y - 1.0f};
    return {n.x * kHeight / 2.0f, -n.y * kHeight / 2.0f};
}

// One application over one data folder, driven like the window's loop drives it.
class Session {
  public:
    explicit Session(Harness& harness, ui::TextSystem& text, std::shared_ptr<GameContext> context)
        : h_(harness) {
        h_.services.load_world = [] { return world::world_loaded_message(world::load_world()); };
        h_.services.load_dialogue = [] {
            return world::dialogue_loaded_message(world::load_dialogue_store());
        };
        h_.services.load_progress = [](std::string_view profile) {
            return progress_loaded_message(gf::load_progress(profile));
        };
        h_.services.make_game = game_factory(std::move(context));
        auto [app, boot_task] = Glimmerfen::boot(h_.services);
        runner_.emplace(std::move(app), runtime_, *h_.clock, text);
        runner_->start(std::move(boot_task));
        settle();
    }

    Glimmerfen& app() { return runner_->app(); }
    GameSession* game() {
        auto* playing = std::get_if<state::Playing>(&app().state);
        return playing != nullptr ? playing->game.get() : nullptr;
    }

    // Runs every task handed out, and what those hand out, feeding their answers back.
    void settle() {
        do {
            runtime_.run_all();
            runner_->drain();
        } while (runtime_.pending() > 0);
    }
    void send(Message message) {
        runner_->dispatch(std::move(message));
        settle();
    }
    void event(ui::Event e) {
        runner_->handle_event(e);
        settle();
    }
    void move_to(Vec2 p) { event(ui::MouseEvent{ui::mouse::CursorMoved{p}}); }
    void press(ui::MouseButton b = ui::MouseButton::Left) {
        event(ui::MouseEvent{ui::mouse::ButtonPressed{b}});
    }
    void release(ui::MouseButton b = ui::MouseButton::Left) {
        event(ui::MouseEvent{ui::mouse::ButtonReleased{b}});
    }
    void click_at(Vec2 p) {
        move_to(p);
        press();
        release();
    }
    void key(ui::NamedKey k, std::string text = {}) {
        event(ui::KeyboardEvent{ui::keyboard::KeyPressed{k, {}, std::move(text)}});
        event(ui::KeyboardEvent{ui::keyboard::KeyReleased{k, {}}});
    }

    // One frame as the window's loop runs it: the redraw reaches the widgets, the frame's tick is sent,
    // and the view is laid out and drawn.
    void frame() {
        h_.clock->advance(kFrame);
        runner_->redraw(draw_list_);
        settle();
    }
    void frames_for(std::chrono::nanoseconds span) {
        const ui::Instant end = h_.clock->now() + span;
        while (h_.clock->now() < end)
            frame();
    }
    // Frames until `done` holds; false when `limit` passed first.
    template <typename Done>
    bool frames_until(Done done, std::chrono::nanoseconds limit) {
        const ui::Instant end = h_.clock->now() + limit;
        while (!done()) {
            if (h_.clock->now() > end)
                return false;
            frame();
        }
        return true;
    }

    // The player's hand drives the application through its window events alone.
    const game::Game& game_state() {
        GameSession* session = game();
        EXPECT_NE(session, nullptr) << "no game in play";
        return *session->state();
    }
    ui::Instant now() const { return h_.clock->now(); }
    void tick() { frame(); }
    void map_event(ui::MouseEvent e) { event(e); }
    // The editor fills the window: its units n are the pixel (n.x, −n.y) · H / 2.
    void editor_point(Vec2 n) { move_to(Vec2{n.x * kHeight / 2.0f, -n.y * kHeight / 2.0f}); }
    void editor_press() { press(); }
    void editor_release() { release(); }
    void editor_pan_press() { press(ui::MouseButton::Middle); }
    void editor_pan_release() { release(ui::MouseButton::Middle); }
    void click_button(nodes::EditorButton button);

  private:
    Harness& h_;
    ui::ManualRuntime runtime_;
    ui::DrawList draw_list_;
    std::optional<ui::Runner<Glimmerfen>> runner_;
};

class PlaythroughTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string error = gf::test::load_game_fonts(text);
        ASSERT_TRUE(error.empty()) << error;
        context->validator = std::make_shared<gf::test::StandInValidator>();
        context->text = &text;
        context->clock = h.clock;
    }

    const world::Level& level(const GameSession& game, std::uint32_t index) {
        return *game.world().levels.node_weight(index);
    }

    gf::test::SaveFolder folder;
    ui::TextSystem text;
    Harness h;
    std::shared_ptr<GameContext> context = std::make_shared<GameContext>();
};

using gf::test::kLevelSelectButton;
using gf::test::kResetButton;
using gf::test::kStartButton;

void Session::click_button(nodes::EditorButton button) {
    switch (button) {
        case nodes::EditorButton::Start:
            return click_at(kStartButton);
        case nodes::EditorButton::Reset:
            return click_at(kResetButton);
        case nodes::EditorButton::LevelSelect:
            return click_at(kLevelSelectButton);
        case nodes::EditorButton::None:
            break;
    }
    FAIL() << "no such button";
}

TEST_F(PlaythroughTest, NewGameThroughTheIntroAndAllSevenLevelsToTheEndOfTheDemoThenContinuedLater) {
    Session s(h, text, context);
    ASSERT_NE(s.app().audio, std::nullopt) << "the fake sound output opens";
    auto* loading = std::get_if<state::Loading>(&s.app().state);
    ASSERT_NE(loading, nullptr);
    ASSERT_TRUE(loading->world.loaded()) << *loading->world.error();
    ASSERT_TRUE(loading->dialogue.loaded());
    EXPECT_FALSE(loading->progress.loaded()) << "a fresh data folder has no save";

    // "New game": the intro's first passage lasts 8.5 s, then the prompt waits for a name.
    s.send(message::NewGame{});
    ASSERT_TRUE(s.app().intro);
    EXPECT_EQ(h.sound->music_starts, 1);
    s.frames_for(8400ms);
    EXPECT_EQ(s.app().intro->phase, 1);
    s.frames_for(200ms);
    ASSERT_EQ(s.app().intro->phase, 2);
    s.frames_for(5s);
    EXPECT_EQ(s.app().intro->phase, 2) << "the prompt waits for Enter however long it takes";

    // The prompt starts from "rodedad": seven Backspaces clear it, then "wren" and Enter.
    for (int i = 0; i < 7; ++i)
        s.key(ui::NamedKey::Backspace);
    for (const char* letter : {"w", "r", "e", "n"})
        s.key(ui::NamedKey::Character, letter);
    s.key(ui::NamedKey::Enter);
    ASSERT_TRUE(s.app().intro);
    EXPECT_EQ(s.app().intro->phase, 3);
    EXPECT_EQ(s.app().intro->typed_name, "wren");

    // 11.5 s of the second passage and 1.5 s of fading, then the game stands on the level select.
    ASSERT_TRUE(s.frames_until([&] { return !s.app().intro; }, 14s));
    GameSession* game = s.game();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->in_editor());

    // The camera flies in 3 s to the first level, at pan ((0.5 − p.x) / 1.5, −p.y / 1.5) and zoom 1.5:
    // the level's map point then lies at ((a + 1/3) · H / 2, H / 2) = (1140, 540), wherever the map puts it.
    s.frames_for(3500ms);
    const world::Level& first = level(*game, game->world().starting_level);
    const Vec2 camera_pan{(0.5f - first.position.x) / 1.5f, -first.position.y / 1.5f};
    const Vec2 over_level = pixel_over(first.position, camera_pan, 1.5f);
    EXPECT_NEAR(over_level.x, 1140.0f, 1e-2f);
    EXPECT_NEAR(over_level.y, 540.0f, 1e-2f);
    s.move_to(over_level);
    EXPECT_EQ(game->state()->level_select.hovered_level, game->world().starting_level);

    // The hand finds each level on the map, clicks it, solves it in the editor and presses Start; the
    // walker reaches every goal and the completion saves. The press after the last goal leaves for the
    // map, as does the map button.
    gf::test::PlayerHand hand(s);
    const std::uint32_t levels = game->world().levels.node_count();
    ASSERT_EQ(levels, 7u);
    for (std::uint32_t index = 0; index < levels; ++index) {
        SCOPED_TRACE("level " + std::to_string(index));
        hand.play_level(index);
        ASSERT_FALSE(HasFatalFailure());
        s.frames_for(100ms);
        auto saved = gf::load_progress(kProfile);
        ASSERT_TRUE(saved) << saved.error().text;
        EXPECT_EQ(saved->character_name, "wren");
        EXPECT_EQ(saved->level_progress.size(), index + 1);
        EXPECT_EQ(saved->level_progress, game->state()->progress.level_progress);
        if (index == 0)
            s.click_at(Vec2{300.0f, 300.0f});
        else
            s.click_button(nodes::EditorButton::LevelSelect);
        EXPECT_FALSE(game->in_editor());
    }

    // Back on the map after the last level: no level is left unsolved, and the demo's last words show.
    s.frames_for(1s);
    hand.expect_end_of_demo(text);
    for (const std::string& line : h.console.lines)
        EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
    auto saved = gf::load_progress(kProfile);
    ASSERT_TRUE(saved) << saved.error().text;
    EXPECT_EQ(saved->level_progress.size(), 7u);

    // A second application over the same folder: "Continue" finds the same progress, and saving it
    // again writes the same file.
    Harness second;
    second.clock->set(h.clock->now() + 60s);
    auto second_context = std::make_shared<GameContext>(*context);
    second_context->clock = second.clock;
    Session later(second, text, second_context);
    auto* second_loading = std::get_if<state::Loading>(&later.app().state);
    ASSERT_NE(second_loading, nullptr);
    ASSERT_TRUE(second_loading->progress.loaded());
    EXPECT_EQ(second_loading->progress.value()->character_name, "wren");
    later.send(message::ContinueGame{});
    ASSERT_NE(later.game(), nullptr);
    EXPECT_FALSE(later.game()->in_editor());
    later.frames_for(1s);
    later.send(message::Game{gm::SaveProgress{}, std::nullopt});
    auto continued = gf::load_progress(kProfile);
    ASSERT_TRUE(continued) << continued.error().text;
    EXPECT_EQ(continued->character_name, saved->character_name);
    EXPECT_EQ(continued->level_progress, saved->level_progress);
    EXPECT_EQ(continued->unlocked, saved->unlocked);
    const std::string continued_text = gf::test::read_file(folder.save);

    // F12 runs the intro again over a fresh game; the save stays as it was.
    later.key(ui::NamedKey::F12);
    ASSERT_TRUE(later.app().intro);
    EXPECT_EQ(later.app().intro->phase, 1);
    EXPECT_NE(std::find(second.console.lines.begin(), second.console.lines.end(), "Resetting the game!"),
              second.console.lines.end());
    later.frames_for(2s);
    EXPECT_EQ(gf::test::read_file(folder.save), continued_text);
}

}  // namespace
}  // namespace gf::app::test
