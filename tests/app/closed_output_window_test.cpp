// The real program under Xvfb when whoever read its output has gone: started as `glimmerfen | true`,
// or with its log piped to a `tee` that a Ctrl-C in the terminal ended first. A write there finds no
// reader; the game loses those lines and nothing else. It plays on and quits its own way with status
// 0, never by SIGPIPE (which would end it at that write, with 141 for the shell).
#include "platform/ui/test_fonts.h"
#include "platform/ui/text_system.h"
#include "support/app_view.h"
#include "support/game_window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <string>

namespace gf::app::test {
namespace {

using namespace std::chrono_literals;

// Ceilings for what the game does on its own, on lavapipe beside other tests: the intro's first frame
// takes seconds there, and a quit waits for the frame in progress.
constexpr auto kScreenWithin = 60s;
constexpr auto kQuitWithin = 60s;
// The title's column item of a first start (no save) that reads "New game" (support/app_view.h).
constexpr std::size_t kNewGame = 3;

// The program's end: status 0, which the caller asserts, with what it says of itself for a failure.
void expect_its_own_end(gf::test::ChildProcess& program, const char* after) {
    const std::optional<int> status = program.wait(kQuitWithin);
    ASSERT_TRUE(status) << "after " << after << " the game " << program.describe_end();
    EXPECT_EQ(*status, 0) << "after " << after << " the game " << program.describe_end();
}

// Nobody reads standard output from the start. "New game" prints its line there ("Playin' some
// tunes!", or why the music could not start); the intro is then presented, and Escape ends the game as
// ever. (A signal during the intro would end it by the 2-s grace on a busy machine, where an intro
// frame of lavapipe's takes longer: Escape waits for that frame.)
TEST(ClosedOutputWindowTest, WithNobodyReadingItsOutputTheGamePlaysOnAndQuitsItsOwnWay) {
    ui::TextSystem text;
    ASSERT_EQ(gf::test::load_game_fonts(text), "");
    gf::test::TempDir data;
    gf::test::GameWindow game;
    game.launch({.data_home = data.path(), .output_unread = true});  // no save: a first start
    if (HasFatalFailure())
        return;
    game.click_at_window(centre_of(title_item_bounds(text, false, kNewGame, {1920, 1080})));
    ASSERT_TRUE(game.wait_for_log("intro presented", kScreenWithin))
        << "the game " << game.program().describe_end() << "; stderr: " << game.program().standard_error();
    game.keys({"Escape"});
    expect_its_own_end(game.program(), "Escape");
}

// The log's reader goes once the title is up; SIGTERM then has the game say "SIGTERM received:
// quitting" to nobody, and it quits as it does on any SIGTERM.
TEST(ClosedOutputWindowTest, WithNobodyReadingItsLogASignalStillEndsTheGameItsOwnWay) {
    gf::test::TempDir data;
    gf::test::GameWindow game;
    game.launch({.data_home = data.path()});
    if (HasFatalFailure())
        return;
    game.program().close_standard_error();
    ASSERT_EQ(::kill(game.program().pid(), SIGTERM), 0);
    expect_its_own_end(game.program(), "SIGTERM");
}

}  // namespace
}  // namespace gf::app::test
