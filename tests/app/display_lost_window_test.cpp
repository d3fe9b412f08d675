// The real program under Xvfb when its display goes away, as at a logout: the session signals its
// programs and the X server ends a moment later, or the server ends alone. The game must end with its
// own line on standard error and its own status, never by a signal: Xlib's default on a lost connection
// is exit() from whichever thread noticed, whose static destructors (the logger's among them) then run
// under the threads still at work, and a crash follows often. Each case runs several times, since that
// crash comes in only some runs. The save on disk is whole afterwards: the old one or the new one.
#include "first_level_route.h"
#include "game/game.h"
#include "game/progress/progress.h"
#include "support/saved_game_window.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace gf::app::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The line the game ends with, and its status.
const std::string kLostLine = "Error: lost the connection to the display \"";
constexpr int kLostStatus = 1;
// What Xlib's own handler prints before its exit().
const std::string kXlibLine = "X connection to";
const std::string kXlibFatal = "XIO:";
// Ceilings for what the game does on its own, on lavapipe beside other tests. A display that is gone
// is noticed at the next look at the window system, a few times a second on a still screen, or when
// the frame in progress fails to present: on two busy cores a frame of the level screen took up to 8 s
// to get there.
constexpr auto kEndCeiling = 60s;
constexpr auto kStopWithin = 60s;

enum class When {
    OnTheTitle,       // the server ends while the title stands still
    DuringTheWalk,    // the first level solved and its walker running
    AfterATermSignal  // the game has SIGTERM and quits; the server ends `after` later
};

struct DisplayLossCase {
    const char* name;
    When when;
    int server_signal;  // what ends the X server
    std::chrono::milliseconds after{0};
};
void PrintTo(const DisplayLossCase& c, std::ostream* out) {
    *out << c.name;
}

class DisplayLostWindowTest : public gf::test::SavedGameWindowTest,
                              public ::testing::WithParamInterface<DisplayLossCase> {
  protected:
    void SetUp() override { save(PlayerProgress::create("Mo")); }

    // The first level solved and started: once Stop shows, the walker is on its way to the goals.
    void walk_the_first_level() {
        continue_into_first_level(game_, text_);
        if (HasFatalFailure())
            return;
        solve_and_start_first_level(game_);
        std::string error;
        ASSERT_TRUE(gf::test::poll_until(
            [&] {
                const std::optional<gpu::Image> shot = game_.screenshot(&error);
                return shot && stop_button_shown(*shot);
            },
            kStopWithin))
            << "the Start button never turned into Stop; stderr: " << program_->standard_error();
    }
};

TEST_P(DisplayLostWindowTest, TheGameEndsWithItsOwnLineAndStatusNeverBySignal) {
    const DisplayLossCase& c = GetParam();
    launch(static_cast<int>(kWidth), static_cast<int>(kHeight));
    if (HasFatalFailure())
        return;
    if (c.when == When::DuringTheWalk) {
        walk_the_first_level();
        if (HasFatalFailure())
            return;
    }
    if (c.when == When::AfterATermSignal) {
        ASSERT_EQ(::kill(program_->pid(), SIGTERM), 0);
        std::this_thread::sleep_for(c.after);
    }
    const auto ended_at = Clock::now();
    game_.end_display(c.server_signal);

    int signal = 0;
    const std::optional<int> status = program_->wait(kEndCeiling, &signal);
    const std::chrono::duration<double> took = Clock::now() - ended_at;
    const std::string errors = program_->standard_error();
    std::cout << c.name << ": the game " << program_->describe_end() << " " << took.count()
              << " s after the server ended"
              << (gf::test::count_of(errors, kLostLine) > 0 ? ", with its line" : "") << "\n";
    ASSERT_TRUE(status) << "the game " << program_->describe_end() << "; stderr: " << errors;
    EXPECT_EQ(errors.find(kXlibLine), std::string::npos) << errors;
    EXPECT_EQ(errors.find(kXlibFatal), std::string::npos) << errors;
    // The one line says it all: no error of the logger's on the way out.
    EXPECT_EQ(errors.find("[error]"), std::string::npos) << errors;
    if (c.when == When::AfterATermSignal && *status == 0) {
        // The quit was over before the game looked at the display again: the usual end.
        EXPECT_EQ(gf::test::count_of(errors, kLostLine), 0u) << errors;
    } else {
        EXPECT_EQ(*status, kLostStatus) << errors;
        EXPECT_EQ(gf::test::count_of(errors, kLostLine), 1u) << errors;
    }

    // Whole: the old save, or one that holds the level's completion.
    auto progress = load_progress(game::kProfile, [](std::string_view) {});
    ASSERT_TRUE(progress) << "the save no longer loads";
    EXPECT_EQ(progress->character_name, "Mo");
}

// Xvfb ends on SIGTERM as at a session's end, closing its clients' connections; on SIGKILL the kernel
// breaks them. A quit takes a few tenths of a second on the title, so a server that ends 60 to 150 ms
// after the signal catches the game in the middle of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayLostWindowTest,
    ::testing::Values(
        DisplayLossCase{"title_server_terminated_1", When::OnTheTitle, SIGTERM},
        DisplayLossCase{"title_server_terminated_2", When::OnTheTitle, SIGTERM},
        DisplayLossCase{"title_server_killed_1", When::OnTheTitle, SIGKILL},
        DisplayLossCase{"title_server_killed_2", When::OnTheTitle, SIGKILL},
        DisplayLossCase{"walk_server_terminated", When::DuringTheWalk, SIGTERM},
        DisplayLossCase{"walk_server_killed", When::DuringTheWalk, SIGKILL},
        DisplayLossCase{"term_then_server_terminated_60ms", When::AfterATermSignal, SIGTERM, 60ms},
        DisplayLossCase{"term_then_server_terminated_90ms", When::AfterATermSignal, SIGTERM, 90ms},
        DisplayLossCase{"term_then_server_terminated_120ms", When::AfterATermSignal, SIGTERM, 120ms},
        DisplayLossCase{"term_then_server_terminated_150ms", When::AfterATermSignal, SIGTERM, 150ms},
        DisplayLossCase{"term_then_server_killed_60ms", When::AfterATermSignal, SIGKILL, 60ms},
        DisplayLossCase{"term_then_server_killed_90ms", When::AfterATermSignal, SIGKILL, 90ms},
        DisplayLossCase{"term_then_server_killed_120ms", When::AfterATermSignal, SIGKILL, 120ms},
        DisplayLossCase{"term_then_server_killed_150ms", When::AfterATermSignal, SIGKILL, 150ms}),
    [](const ::testing::TestParamInfo<DisplayLossCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gf::app::test
