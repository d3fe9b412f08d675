// The real program under Xvfb quits at once however the player (or the system) ends it, even while
// the leaderboard's registration hangs: the game registers at start-up, and here its host accepts the
// connection and never answers (a listener of the test's own, reached through a preload library). A
// request like that runs until its own timeout unless the quit ends it, and the program waits for its
// work before it exits: a way out that forgot the request would hold the game seconds past the quit,
// or past the grace a signal gives it. Each way out of the table is taken on the title with the
// request in flight, and the program must end with status 0 well within a second.
#include "close_request.h"
#include "platform/ui/test_fonts.h"
#include "scorloom/https.h"
#include "silent_listener.h"
#include "support/app_view.h"
#include "support/game_window.h"
#include "support/paths.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace gf::app::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How soon after the way out the program must have ended. With nothing to wait for but a request
// that its abort ends within one of its 50 ms slices, quitting takes a few frames' time; a request
// left running holds the program for its connect timeout (10 s) instead, and a signal's grace (2 s)
// ends it by the signal before that.
constexpr auto kEndWithin = 1s;
// Ceilings for what the game does on its own, on lavapipe beside other tests.
constexpr auto kRequestWithin = 60s;
constexpr auto kScreenWithin = 60s;
constexpr auto kEndCeiling = 60s;
// The title's column item of a first start (no save) that reads "Quit" (support/app_view.h).
constexpr std::size_t kQuitItem = 4;
constexpr gf::Size kWindow{1920, 1080};

enum class WayOut {
    EscapeKey,
    QuitButton,
    CloseWindow,  // the window manager's close button
    Signal,
    SignalTwice,  // one signal sent twice at once, as `timeout` or a signal to the process group does
};

// What the leaderboard's host does with the game's registration.
enum class Host {
    Silent,       // accepts the connection and never answers
    LookupHangs,  // its name never resolves: no name server answers
};

struct QuitCase {
    const char* name;
    WayOut way;
    int signal = 0;
    Host host = Host::Silent;
};
void PrintTo(const QuitCase& c, std::ostream* out) {
    *out << c.name;
}

// Host and port of the compiled-in origin, "https://host[:port]".
struct Origin {
    std::string host;
    std::string port = "443";
};

Origin leaderboard_origin() {
    std::string rest = scorloom::ServiceSettings::default_origin().substr(std::string("https://").size());
    Origin origin;
    if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
        origin.port = rest.substr(colon + 1);
        rest.resize(colon);
    }
    origin.host = rest;
    return origin;
}

// The SIGHUP case needs the signal's default in this process, which the game inherits: started
// ignored (nohup), the game rightly keeps ignoring it. Put back when the launch is over.
class DefaultDisposition {
  public:
    explicit DefaultDisposition(int signal) : signal_(signal) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signal_, &fallback, &previous_);
    }
    ~DefaultDisposition() { ::sigaction(signal_, &previous_, nullptr); }
    DefaultDisposition(const DefaultDisposition&) = delete;
    DefaultDisposition& operator=(const DefaultDisposition&) = delete;

  private:
    int signal_;
    struct sigaction previous_ {};
};

class QuitWindowTest : public ::testing::TestWithParam<QuitCase> {
  protected:
    void SetUp() override {
        std::string error;
        listener_ = SilentListener::open(&error);
        ASSERT_TRUE(listener_) << error;
        ASSERT_EQ(gf::test::load_game_fonts(text_), "");
    }

    // The game on the title of a first start, its registration waiting on the silent host.
    void launch_with_request_in_flight() {
        const Origin origin = leaderboard_origin();
        ASSERT_FALSE(origin.host.empty()) << scorloom::ServiceSettings::default_origin();
        const auto lookup_begun = data_.path() / "lookup-begun";
        const bool lookup_hangs = GetParam().host == Host::LookupHangs;
        {
            std::optional<DefaultDisposition> hangup;
            if (GetParam().signal == SIGHUP)
                hangup.emplace(SIGHUP);
            gf::test::Environment extra = {
                {"LD_PRELOAD", gf::test::binary_path("tests/app/silent_leaderboard.so")},
                {"GF_LEADERBOARD_HOST", origin.host},
                {"GF_LEADERBOARD_FROM_PORT", origin.port},
                {"GF_LEADERBOARD_PORT", std::to_string(listener_->port())}};
            if (lookup_hangs)
                extra["GF_LEADERBOARD_HANG_LOOKUP"] = lookup_begun.string();
            game_.launch({.width = int(kWindow.width),
                          .height = int(kWindow.height),
                          .data_home = data_.path(),
                          .extra = extra});
        }
        if (HasFatalFailure())
            return;
        gf::test::ChildProcess& program = game_.program();
        ASSERT_TRUE(gf::test::poll_until(
            [&] {
                const bool in_flight =
                    lookup_hangs ? std::filesystem::exists(lookup_begun) : listener_->accepted() > 0;
                return in_flight || !program.running();
            },
            kRequestWithin))
            << "the leaderboard's host was never reached; stdout: " << program.standard_output()
            << "\nstderr: " << program.standard_error();
        ASSERT_TRUE(program.running()) << program.standard_error();
        // Still waiting: no word yet of how the registration went.
        ASSERT_EQ(program.standard_output().find("scorloom!"), std::string::npos)
            << program.standard_output();
        // Once the title stands still the way out is all the program has to do: no frame of the
        // title's still on the GPU is counted in the time it takes.
        ASSERT_TRUE(still_screen()) << "the title never stood still";
    }

    // The screen once two shots in a row are the same picture.
    std::optional<gpu::Image> still_screen() {
        std::string error;
        std::optional<gpu::Image> last = game_.screenshot(&error);
        std::optional<gpu::Image> still;
        gf::test::poll_until(
            [&] {
                std::optional<gpu::Image> next = game_.screenshot(&error);
                if (last && next && next->pixels == last->pixels)
                    still = next;
                last = std::move(next);
                return still.has_value();
            },
            kScreenWithin, 200ms);
        return still;
    }

    // Takes the way out; returns once it has been delivered (the key or click is on the server, the
    // message sent, the signals sent), which is when the clock starts.
    void take(const QuitCase& c) {
        gf::test::ChildProcess& program = game_.program();
        switch (c.way) {
            case WayOut::EscapeKey:
                game_.keys({"Escape"});
                return;
            case WayOut::QuitButton: {
                // The pointer onto "Quit" first, and its hover frame on the screen: the click is then
                // all that is left to do.
                const std::optional<gpu::Image> before = still_screen();
                ASSERT_TRUE(before);
                const gf::Vec2 quit = centre_of(title_item_bounds(text_, false, kQuitItem, kWindow));
                const gf::Vec2 origin = game_.window_origin();
                game_.xdotool({"mousemove", "--sync", std::to_string(int(origin.x + quit.x)),
                               std::to_string(int(origin.y + quit.y))});
                std::string error;
                ASSERT_TRUE(gf::test::poll_until(
                    [&] {
                        const std::optional<gpu::Image> shot = game_.screenshot(&error);
                        return shot && shot->pixels != before->pixels;
                    },
                    kScreenWithin))
                    << "no hover frame on \"Quit\"";
                ASSERT_TRUE(still_screen());
                game_.xdotool({"click", "1"});
                return;
            }
            case WayOut::CloseWindow: {
                const auto display = game_.x_environment().at("DISPLAY");
                ASSERT_TRUE(display);
                ASSERT_EQ(ask_window_to_close(*display, game_.window()), "");
                return;
            }
            case WayOut::Signal:
                ASSERT_EQ(::kill(program.pid(), c.signal), 0);
                return;
            case WayOut::SignalTwice:
                ASSERT_EQ(::kill(program.pid(), c.signal), 0);
                ASSERT_EQ(::kill(program.pid(), c.signal), 0);
                return;
        }
    }

    std::unique_ptr<SilentListener> listener_;
    gf::test::TempDir data_;
    ui::TextSystem text_;
    gf::test::GameWindow game_;
};

TEST_P(QuitWindowTest, EndsWithStatusZeroAtOnceWhileTheLeaderboardHangs) {
    const QuitCase& c = GetParam();
    launch_with_request_in_flight();
    if (HasFatalFailure())
        return;
    gf::test::ChildProcess& program = game_.program();
    take(c);
    if (HasFatalFailure())
        return;
    const auto taken = Clock::now();
    int signal = 0;
    const std::optional<int> status = program.wait(kEndCeiling, &signal);
    const std::chrono::duration<double> took = Clock::now() - taken;
    std::cout << c.name << ": the program ended " << took.count() << " s after the way out, "
              << (status        ? "status " + std::to_string(*status)
                  : signal != 0 ? std::string("by signal ") + ::strsignal(signal)
                                : std::string("still running"))
              << "\n";
    ASSERT_TRUE(status) << (signal != 0 ? std::string("ended by ") + ::strsignal(signal)
                                        : "still running " + std::to_string(took.count()) + " s on")
                        << "; stderr: " << program.standard_error();
    EXPECT_EQ(*status, 0) << program.standard_error();
    EXPECT_LT(took.count(), std::chrono::duration<double>(kEndWithin).count())
        << "seconds from the way out to the end; stderr: " << program.standard_error();
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, QuitWindowTest,
    ::testing::Values(QuitCase{"Escape", WayOut::EscapeKey}, QuitCase{"QuitButton", WayOut::QuitButton},
                      QuitCase{"CloseWindow", WayOut::CloseWindow},
                      QuitCase{"SIGTERM", WayOut::Signal, SIGTERM},
                      QuitCase{"SIGINT", WayOut::Signal, SIGINT}, QuitCase{"SIGHUP", WayOut::Signal, SIGHUP},
                      QuitCase{"SIGTERMTwiceAtOnce", WayOut::SignalTwice, SIGTERM},
                      QuitCase{"EscapeWhileTheNameLookupHangs", WayOut::EscapeKey, 0, Host::LookupHangs},
                      QuitCase{"SIGTERMWhileTheNameLookupHangs", WayOut::Signal, SIGTERM, Host::LookupHangs}),
    [](const testing::TestParamInfo<QuitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gf::app::test
