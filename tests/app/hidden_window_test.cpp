// The real program under Xvfb, its window unmapped as a window manager unmaps a minimised window on
// X11: the window keeps its size, so nothing but SDL's word that it is hidden tells the game that
// nobody sees it. While it is off the screen the game draws and presents nothing, on a screen that
// moves by itself too (the map's strands, the walker running), and keeps the processor nearly idle;
// mapped again, with no input, it draws at once and the screen shows the game's picture again.
#include "first_level_route.h"
#include "game/game.h"
#include "support/golden.h"
#include "support/processor_time.h"
#include "support/saved_game_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace gf::app::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the window stays off the screen, and the share of one core the game may use meanwhile. A
// game that kept drawing takes a core or more on lavapipe (some four on eight cores). The music plays
// on while the window is hidden, as it should: its decoding thread alone takes 1 % of a core on a
// quiet machine and up to 7 % on a busy two-core one, so it is counted apart, and what must stay
// under the share is everything else.
constexpr auto kHiddenFor = 10s;
constexpr double kHiddenShare = 0.05;
// The name SDL gives its sound thread.
const std::string kSoundThread = "SDLAudio";
// How soon the game's picture must be back once the window is mapped: the next frame, which on
// lavapipe beside other tests can take seconds (the README's figures).
constexpr auto kBackWithin = 60s;
// A pixel shows something of the game's where it differs from the screen with the window gone by more
// than this in some channel. The picture is back once such pixels are nearly as many as before the
// unmap: what moves by itself (the map's strands flow all over it) does not stand where it stood.
constexpr int kPixelTolerance = 40;
constexpr double kBackShare = 0.8;

// The share of the pixels (every second one each way) where `image` shows more than `gone`.
double share_shown(const gpu::Image& gone, const gpu::Image& image) {
    std::size_t sampled = 0;
    std::size_t shown = 0;
    for (std::uint32_t y = 0; y < gone.height; y += 2) {
        for (std::uint32_t x = 0; x < gone.width; x += 2) {
            const auto g = gone.at(x, y);
            const auto p = image.at(x, y);
            int by = 0;
            for (int c = 0; c < 3; ++c)
                by = std::max(by, std::abs(int(p[c]) - int(g[c])));
            ++sampled;
            shown += by > kPixelTolerance ? 1 : 0;
        }
    }
    return static_cast<double>(shown) / static_cast<double>(sampled);
}

class HiddenWindowTest : public gf::test::SavedGameWindowTest {
  protected:
    void SetUp() override { save(PlayerProgress::create("Mo")); }

    std::optional<gpu::Image> screen() {
        std::string error;
        std::optional<gpu::Image> shot = game_.screenshot(&error);
        EXPECT_TRUE(shot) << error;
        return shot;
    }

    // Unmaps the window for `kHiddenFor` and maps it again; the game must keep nearly idle meanwhile and
    // show its picture again soon after, with no input.
    void expect_idle_while_hidden(const std::string& name) {
        SCOPED_TRACE(name);
        const std::optional<gpu::Image> before = screen();
        ASSERT_TRUE(before) << "the screen never stood still enough to compare";

        const std::size_t seen = program_->standard_error().size();
        xdotool({"windowunmap", "--sync", window_});
        // The game's word that it has stopped drawing, its last frame finished on the GPU.
        ASSERT_TRUE(gf::test::poll_until(
            [&] {
                return program_->standard_error().find("window hidden: nothing is drawn", seen) !=
                       std::string::npos;
            },
            30s))
            << program_->standard_error().substr(seen);
        const std::optional<gpu::Image> gone = screen();
        ASSERT_TRUE(gone);

        const auto all_before = gf::test::processor_time(program_->pid());
        const auto used_before = gf::test::processor_time_without(program_->pid(), kSoundThread);
        const auto hidden_at = Clock::now();
        std::this_thread::sleep_for(kHiddenFor);
        const auto used = gf::test::processor_time_without(program_->pid(), kSoundThread) - used_before;
        const auto all = gf::test::processor_time(program_->pid()) - all_before;
        const std::chrono::duration<double> hidden = Clock::now() - hidden_at;
        ASSERT_GE(used_before.count(), 0.0);
        std::cout << name << ": " << all.count() << " s of processor time in " << hidden.count()
                  << " s hidden, " << used.count() << " s of it outside the sound thread\n";
        EXPECT_LT(used / hidden, kHiddenShare)
            << used.count() << " s of processor time outside the sound thread in " << hidden.count()
            << " s hidden";

        const double shown_before = share_shown(*gone, *before);
        ASSERT_GT(shown_before, 0.05) << "the game's picture and the screen without it are alike";
        const auto mapped = Clock::now();
        xdotool({"windowmap", "--sync", window_});
        // Each screenshot takes a moment: the picture was back by the end of the one that shows it,
        // and not yet at the end of the one before.
        std::optional<gpu::Image> now;
        double share = 0;
        auto not_yet = mapped;
        const bool back = gf::test::poll_until(
            [&] {
                now = screen();
                share = now ? share_shown(*gone, *now) / shown_before : 0.0;
                if (share < kBackShare)
                    not_yet = Clock::now();
                return share >= kBackShare;
            },
            kBackWithin, 10ms);
        const std::chrono::duration<double> by = Clock::now() - mapped;
        const std::chrono::duration<double> after = not_yet - mapped;
        if (!back && now) {
            gf::test::keep_image(*before, "hidden-" + name + "-before");
            gf::test::keep_image(*gone, "hidden-" + name + "-gone");
            gf::test::keep_image(*now, "hidden-" + name + "-after");
        }
        EXPECT_TRUE(back) << "only " << share << " of the picture back " << by.count()
                          << " s after the window was mapped (test-output/hidden-" << name << "-*.png)";
        if (back)
            std::cout << name << ": the picture was back between " << after.count() << " and " << by.count()
                      << " s after the window was mapped\n";
        EXPECT_NE(program_->standard_error().find("window shown again: drawing", seen), std::string::npos);
    }
};

TEST_F(HiddenWindowTest, TheLevelSelectUnmappedDrawsNothingAndMappedAgainIsDrawnAtOnce) {
    launch(static_cast<int>(kWidth), static_cast<int>(kHeight));
    if (HasFatalFailure())
        return;
    continue_to_the_map(game_, text_);
    if (HasFatalFailure())
        return;
    expect_idle_while_hidden("level-select");
    expect_clean_end_on_escape();
}

// The first level as it opens, its floor too high for the walker to reach a goal: Start sets the
// walker off for good, so the screen keeps moving by itself.
TEST_F(HiddenWindowTest, TheLevelScreenWithTheWalkerRunningUnmappedDrawsNothing) {
    launch(static_cast<int>(kWidth), static_cast<int>(kHeight));
    if (HasFatalFailure())
        return;
    continue_into_first_level(game_, text_);
    if (HasFatalFailure())
        return;
    press_start(game_);
    expect_idle_while_hidden("level-screen");
    EXPECT_TRUE(program_->running());
    expect_clean_end_on_escape();
}

}  // namespace
}  // namespace gf::app::test
