// The intro in the application, headless on a hand-set clock: the view puts the scene and the texts in
// the 16:9 area centred between black bars, and keys typed into the prompt's canvas reach the state
// as the entered name only in phase 2, through to the game that starts with it.
#include "app_harness.h"
#include "intro/intro_primitive.h"
#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "platform/ui/test_fonts.h"
#include "support/app_view.h"

#include <gtest/gtest.h>

namespace gf::app::test {
namespace {

class IntroViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error = gf::test::load_game_fonts(text);
        ASSERT_TRUE(error.empty()) << error;
        h.load_everything(false);
        runner.emplace(ViewApp{&*h.app}, runtime, *h.clock, text);
        runner->resize({1920, 1080}, 1.0f);
    }

    // One frame at `at`, as the window sends it.
    void frame_at(ui::Instant at) {
        h.clock->set(at);
        runner->dispatch(message::Tick{at});
    }
    void key(ui::NamedKey named, std::string typed = {}) {
        runner->handle_event(ui::KeyboardEvent{ui::keyboard::KeyPressed{named, {}, std::move(typed)}});
    }
    // The bounds of the letterboxed stack: responsive area → container → stack.
    Rect area() { return runner->layout().children.at(0).children.at(0).bounds; }

    ui::TextSystem text;
    Harness h;
    ui::ManualRuntime runtime;
    std::optional<ui::Runner<ViewApp>> runner;
};

TEST_F(IntroViewTest, IntroIsLetterboxedToSixteenByNineInTheMiddleOfTheWindow) {
    runner->dispatch(message::NewGame{});
    struct Row {
        Size window;
        Rect area;
    };
    const Row rows[] = {
        {{1920, 1080}, {0, 0, 1920, 1080}},
        {{2560, 1080}, {320, 0, 1920, 1080}},
        {{1080, 1920}, {0, 656.5f, 1080, 607}},  // (1920 − 607) / 2 above and below
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.window.width << " x " << row.window.height);
        runner->resize(row.window, 1.0f);
        EXPECT_EQ(area(), row.area);
    }
}

TEST_F(IntroViewTest, SceneWidgetDrawsOneIntroPrimitiveOverTheArea) {
    runner->dispatch(message::NewGame{});
    runner->resize({2560, 1080}, 1.0f);
    ui::DrawList list;
    runner->draw(list, h.clock->now());
    ASSERT_EQ(list.primitives().size(), 1u);
    EXPECT_NE(dynamic_cast<intro::IntroPrimitive*>(list.primitives()[0].primitive.get()), nullptr);
    EXPECT_EQ(list.primitives()[0].bounds, (Rect{320, 0, 1920, 1080}));
}

TEST_F(IntroViewTest, KeysTypedAtThePromptBecomeTheNameOfTheGame) {
    const ui::Instant start = h.clock->now();
    runner->dispatch(message::NewGame{});
    key(ui::NamedKey::Character, "x");  // phase 1: not taken
    frame_at(start + std::chrono::milliseconds(8600));
    ASSERT_EQ(h.app->intro->phase, 2);
    for (int i = 0; i < 7; ++i)
        key(ui::NamedKey::Backspace);
    key(ui::NamedKey::Character, "w");
    key(ui::NamedKey::Character, "r");
    key(ui::NamedKey::Space, " ");
    key(ui::NamedKey::Character, "é");
    key(ui::NamedKey::Enter);
    ASSERT_TRUE(h.app->intro);
    EXPECT_EQ(h.app->intro->phase, 3);
    EXPECT_EQ(h.app->intro->typed_name, "wr é");

    // Typing during the second passage changes nothing; the game starts 1.5 s into phase 4.
    key(ui::NamedKey::Character, "z");
    const ui::Instant third = h.clock->now();
    frame_at(third + std::chrono::milliseconds(11600));
    EXPECT_EQ(h.app->intro->phase, 4);
    frame_at(third + std::chrono::milliseconds(11600 + 1600));
    EXPECT_FALSE(h.app->intro);
    ASSERT_EQ(h.script->seeds.size(), 1u);
    EXPECT_EQ(h.script->seeds[0].now, start) << "the game began when the intro did";
    EXPECT_EQ(h.script->seeds[0].progress.character_name, "Rodedad");
    ASSERT_FALSE(h.script->log.empty());
    EXPECT_EQ(h.script->log.back(), "game 0 finish_intro wr é");
}

}  // namespace
}  // namespace gf::app::test
