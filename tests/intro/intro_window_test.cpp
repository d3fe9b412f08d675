// The real program under Xvfb, driven with xdotool: "New game" plays the intro, the naming prompt takes
// the name typed on the keyboard (the old name erased with Backspace), Enter sends it, and once the
// second passage and the fade have run the game starts on the level select with that name. The intro
// frames are drawn by the real scene pipeline on lavapipe; no GPU error may be logged on the way.
#include "app/title_screen.h"
#include "app_harness.h"
#include "platform/ui/test_fonts.h"
#include "support/app_view.h"
#include "support/game_window.h"

#include <gtest/gtest.h>

namespace gf::app::test {
namespace {

constexpr std::size_t kNewGame = 3;  // the title column's item: title, version, save line, "New game"

// How long each step of the intro may take past its own length: its first frame builds the scene's
// pipelines, and one intro frame takes a second or more on the software adapter of a busy machine.
constexpr std::chrono::seconds kStepWithin{60};

// Where a first start's title screen draws "New game", laid out exactly as the program lays it out.
Vec2 new_game_centre(Size window) {
    ui::TextSystem text;
    std::string error = gf::test::load_game_fonts(text);
    EXPECT_TRUE(error.empty()) << error;
    return centre_of(title_item_bounds(text, false, kNewGame, window));
}

class IntroWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No save: a first start.
        game_.launch({.data_home = data_.path()});
        if (HasFatalFailure())
            return;
        program_ = &game_.program();
    }

    bool wait_for_log(const std::string& text, std::chrono::seconds limit) {
        return game_.wait_for_log(text, limit);
    }

    void click_at_window(Vec2 at) { game_.click_at_window(at); }
    void keys(std::vector<std::string> names) { game_.keys(names, 60); }

    gf::test::TempDir data_;
    gf::test::GameWindow game_;
    gf::test::ChildProcess* program_ = nullptr;
};

TEST_F(IntroWindowTest, NewGameThroughThePromptToTheLevelSelectWithTheTypedName) {
    // The title is presented with its buttons: "New game" takes the click.
    click_at_window(new_game_centre({1920, 1080}));
    ASSERT_TRUE(wait_for_log("intro presented", kStepWithin)) << program_->standard_error();
    // The prompt takes keys from the frame the intro enters its phase 2, 8.5 s in.
    ASSERT_TRUE(wait_for_log("intro phase 2", kStepWithin)) << program_->standard_error();

    // Erase "rodedad", type the new name with a space in it, and press Enter.
    keys({"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "w", "r",
          "e", "n", "space", "t", "o", "o", "Return"});
    ASSERT_TRUE(wait_for_log("intro phase 3", kStepWithin)) << program_->standard_error();
    // Keys during the second passage (11.5 s) do not reach the name.
    keys({"x", "BackSpace"});
    ASSERT_TRUE(wait_for_log("intro phase 4", kStepWithin)) << program_->standard_error();
    ASSERT_TRUE(
        wait_for_log("intro ended on the level select; the character is named \"wren too\"", kStepWithin))
        << program_->standard_error();

    const std::string errors = program_->standard_error();
    EXPECT_EQ(errors.find("Validation"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("[error]"), std::string::npos) << errors;
    EXPECT_TRUE(program_->running()) << "the game runs on";
    keys({"Escape"});
    auto status = program_->wait(std::chrono::seconds(20));
    ASSERT_TRUE(status) << program_->standard_error();
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace gf::app::test
