// The real program under Xvfb as a launcher, a service manager or a script may start it: with some of
// its standard descriptors closed (`glimmerfen <&- >&- 2>log`, `>&- 2>&-`), or with SIGTERM, SIGINT and
// SIGHUP left blocked by its parent. Each way, it reaches the title and plays on there, and a SIGTERM
// then ends it its own way with status 0. (A closed descriptor used to be taken by the signal watcher's
// pipe, whose reader then took the game's own lines for signals and ended it with a meaningless status;
// blocked signals used to stay pending, a SIGTERM unheard.)
#include "support/game_window.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace gf::app::test {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kGolden = gf::test::source_path("tests/app/golden/title.png");
// Ceilings for what the game does on its own, on lavapipe beside other tests: the title's first frame
// builds its pipelines, seconds there, and a quit waits for the frame in progress.
constexpr auto kQuitWithin = 60s;
constexpr auto kTitleWithin = 60s;

// Empty once the screen shows the title as its golden does; otherwise why not, as soon as the game has
// ended or once a minute has passed.
std::string wait_for_the_titles_pixels(gf::test::GameWindow& game, const std::string& tag) {
    std::string mismatch = "no screenshot was taken";
    gf::test::poll_until(
        [&] {
            if (!game.program().running()) {
                mismatch = "the game " + game.program().describe_end();
                return true;
            }
            std::string error;
            const std::optional<gpu::Image> shot = game.screenshot(&error);
            if (!shot) {
                mismatch = "capture failed: " + error;
                return false;
            }
            mismatch = gf::test::compare_with_golden(*shot, kGolden,
                                                     {.max_difference = 16, .mean_difference = 0.25}, tag);
            return mismatch.empty();
        },
        kTitleWithin, 400ms);
    return mismatch;
}

struct Start {
    const char* name;
    const char* shell;  // how a shell would start it so, for the failure message
    std::vector<int> closed_streams;
    std::vector<int> blocked_signals;
};

void PrintTo(const Start& start, std::ostream* out) {
    *out << start.shell;
}

class LauncherWindowTest : public ::testing::TestWithParam<Start> {};

TEST_P(LauncherWindowTest, TheGameReachesTheTitleAndASigtermEndsItWithStatusZero) {
    const Start& start = GetParam();
    gf::test::TempDir data;  // no save: a first start
    gf::test::GameWindow game;
    game.launch({.data_home = data.path(),
                 .closed_streams = start.closed_streams,
                 .blocked_signals = start.blocked_signals});
    if (HasFatalFailure())
        return;
    const auto& closed = start.closed_streams;
    if (std::find(closed.begin(), closed.end(), STDERR_FILENO) != closed.end()) {
        // No log to say so: the title is told by its pixels, those of its golden.
        const std::string mismatch =
            wait_for_the_titles_pixels(game, std::string("launcher_window-") + start.name);
        ASSERT_TRUE(mismatch.empty()) << "the title never showed: " << mismatch;
    }
    ASSERT_TRUE(game.program().running()) << "the game " << game.program().describe_end();
    ASSERT_EQ(::kill(game.program().pid(), SIGTERM), 0);
    const std::optional<int> status = game.program().wait(kQuitWithin);
    ASSERT_TRUE(status) << "after SIGTERM the game " << game.program().describe_end()
                        << "; stderr: " << game.program().standard_error();
    EXPECT_EQ(*status, 0) << "stderr: " << game.program().standard_error();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, LauncherWindowTest,
    ::testing::Values(
        Start{"InputAndOutputClosed", "glimmerfen <&- >&- 2>log", {STDIN_FILENO, STDOUT_FILENO}, {}},
        Start{"OutputAndErrorClosed", "glimmerfen >&- 2>&-", {STDOUT_FILENO, STDERR_FILENO}, {}},
        Start{"InputAndErrorClosed", "glimmerfen <&- 2>&-", {STDIN_FILENO, STDERR_FILENO}, {}},
        Start{"AllThreeClosed", "glimmerfen <&- >&- 2>&-", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, {}},
        Start{"QuitSignalsBlocked",
              "glimmerfen, its parent blocking SIGTERM, SIGINT and SIGHUP",
              {},
              {SIGTERM, SIGINT, SIGHUP}}),
    [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gf::app::test
