// The real program under Xvfb with no window manager and no compositor: nothing keeps a copy of a
// window's picture there, so whatever covered the game, or the game's own window leaving the screen,
// leaves the screen wrong until the game draws again. The still title draws no frame of its own accord
// (it sleeps until something happens), so it must draw when the window system says its picture is
// lost. With the pointer outside the game's window, nothing else wakes it: a window of the test's own
// is laid over most of the game and taken away again, and the game's own window is unmapped and mapped
// again; each time the screen, read back from the X server, is soon the very picture it was before, and
// the still title keeps the processor nearly idle throughout.
#include "cover_window.h"
#include "support/game_window.h"
#include "support/golden.h"
#include "support/processor_time.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace gf::app::test {
namespace {

using namespace std::chrono_literals;

// A screen larger than the window, so that the pointer can rest outside it: without a window manager
// the fullscreen request is given up and the window keeps its 1920 by 1080.
constexpr int kScreenWidth = 2560;
constexpr int kScreenHeight = 1440;
constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;

// How soon the picture must be back, and the share of one core the still title may use over the
// seconds after it was given back, the frame that draws it again included. One such frame costs
// lavapipe some 0.2 s of processor time, and the still title's music and wake-ups 0.2–0.3 s over 8 s
// on a busy machine (0.52 s seen at a load of 13); a loop that kept drawing takes a core or more, 8 s
// and up.
constexpr auto kRepairedWithin = 15s;
constexpr auto kMeasuredFor = 8s;
constexpr double kIdleShare = 0.15;

// The pixels whose colour differs at all.
std::size_t pixels_differing(const gpu::Image& a, const gpu::Image& b) {
    return gf::test::pixel_difference(a, b, 0, 3).pixels;
}

class RepaintWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game_.launch({.width = kScreenWidth, .height = kScreenHeight, .data_home = data_.path()});
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(game_.wait_for_log("fullscreen was not granted", 20s))
            << game_.program().standard_error();
        origin_ = game_.window_origin();
        // The screen's last pixel, right of and below the window wherever the server put it.
        ASSERT_TRUE(origin_.x + kWindowWidth < kScreenWidth - 1 ||
                    origin_.y + kWindowHeight < kScreenHeight - 1)
            << "the window covers the screen's corner";
        game_.xdotool(
            {"mousemove", "--sync", std::to_string(kScreenWidth - 1), std::to_string(kScreenHeight - 1)});
    }

    // The screen once the title stands still: the pointer leaving the window is the last thing it
    // answers with a frame, which on lavapipe beside other tests can take seconds to come. Two shots
    // a moment apart that are the same picture tell that it is up.
    std::optional<gpu::Image> still_screen() {
        std::optional<gpu::Image> last = screen();
        std::optional<gpu::Image> still;
        gf::test::poll_until(
            [&] {
                std::optional<gpu::Image> next = screen();
                if (last && next && pixels_differing(*last, *next) == 0)
                    still = next;
                last = std::move(next);
                return still.has_value();
            },
            60s, 500ms);
        return still;
    }

    std::optional<gpu::Image> screen() {
        std::string error;
        std::optional<gpu::Image> shot = game_.screenshot(&error);
        EXPECT_TRUE(shot) << error;
        return shot;
    }

    // The picture is taken away by `disturb` (which returns once the screen shows it gone) and given
    // back to the game by `restore`; the screen must then equal the picture before.
    void expect_drawn_again(const std::string& name, const std::function<void()>& disturb,
                            const std::function<void()>& restore) {
        SCOPED_TRACE(name);
        const std::optional<gpu::Image> before = still_screen();
        ASSERT_TRUE(before) << "the title never stood still";

        disturb();
        if (HasFatalFailure())
            return;
        const auto used_before = gf::test::processor_time(game_.program().pid());
        const auto restored = std::chrono::steady_clock::now();
        restore();
        std::optional<gpu::Image> after;
        std::size_t wrong = 0;
        const bool repaired = gf::test::poll_until(
            [&] {
                after = screen();
                wrong = after ? pixels_differing(*before, *after) : 0;
                return after && wrong == 0;
            },
            kRepairedWithin);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - restored;
        if (!repaired && after) {
            gf::test::keep_image(*before, "repaint-" + name + "-before");
            gf::test::keep_image(*after, "repaint-" + name + "-after");
        }
        EXPECT_TRUE(repaired) << wrong << " pixels still wrong " << kRepairedWithin.count()
                              << " s later (test-output/repaint-" << name << "-*.png)";
        if (repaired)
            std::cout << name << ": the picture was back within " << took.count()
                      << " s (screenshots included)\n";

        std::this_thread::sleep_until(restored + kMeasuredFor);
        const auto used = gf::test::processor_time(game_.program().pid()) - used_before;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - restored;
        ASSERT_GE(used_before.count(), 0.0);
        std::cout << name << ": " << used.count() << " s of processor time in " << elapsed.count() << " s\n";
        EXPECT_LT(used / elapsed, kIdleShare)
            << used.count() << " s of processor time in " << elapsed.count() << " s";
    }

    // Polls the screen until the pixel at `at` (on the screen) satisfies `shows`.
    bool screen_shows(gf::Vec2 at, const std::function<bool(std::array<std::uint8_t, 4>)>& shows) {
        return gf::test::poll_until(
            [&] {
                const std::optional<gpu::Image> shot = screen();
                return shot &&
                       shows(shot->at(static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y)));
            },
            30s);
    }

    gf::Vec2 window_centre() const {
        return {origin_.x + kWindowWidth / 2.0f, origin_.y + kWindowHeight / 2.0f};
    }

    gf::test::TempDir data_;
    gf::test::GameWindow game_;
    gf::Vec2 origin_;
};

TEST_F(RepaintWindowTest, AStillTitleUncoveredByAnotherWindowIsDrawnAgain) {
    if (HasFatalFailure())
        return;
    // Magenta, a colour the title never shows, over all of the window but a 40-pixel margin.
    const ScreenRect over{static_cast<int>(origin_.x) + 40, static_cast<int>(origin_.y) + 40,
                          kWindowWidth - 80, kWindowHeight - 80};
    std::string error;
    std::optional<CoverWindow> cover =
        CoverWindow::make(game_.x_environment().at("DISPLAY").value(), over, 0xFF00FF, &error);
    ASSERT_TRUE(cover) << error;
    expect_drawn_again(
        "covered",
        [&] {
            cover->show();
            ASSERT_TRUE(screen_shows(window_centre(), [](auto p) {
                return p[0] == 255 && p[1] == 0 && p[2] == 255;
            })) << "the cover never showed";
        },
        [&] { cover->hide(); });
}

// Unmapped, the window also loses the keyboard focus, which costs a frame of its own before the
// measured seconds; mapped again it is shown, restored and exposed at once, which must cost one frame
// more and no loop of frames.
TEST_F(RepaintWindowTest, AStillTitleUnmappedAndMappedAgainIsDrawnAgain) {
    if (HasFatalFailure())
        return;
    std::optional<gpu::Image> shown = still_screen();
    ASSERT_TRUE(shown) << "the title never stood still";
    const gf::Vec2 centre = window_centre();
    const auto title_there =
        shown->at(static_cast<std::uint32_t>(centre.x), static_cast<std::uint32_t>(centre.y));
    expect_drawn_again(
        "unmapped",
        [&] {
            game_.xdotool({"windowunmap", "--sync", game_.window()});
            ASSERT_TRUE(screen_shows(centre, [&](auto p) { return p != title_there; }))
                << "the window never left the screen";
        },
        [&] {
            game_.xdotool({"windowmap", "--sync", game_.window()});
        });
}

}  // namespace
}  // namespace gf::app::test
