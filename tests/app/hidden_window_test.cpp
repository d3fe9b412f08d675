// The real program under Xvfb, its window unmapped as a window manager unmaps a minimised window on
// X11: the window keeps its size, so nothing but SDL's word that it is hidden tells the game that
// nobody sees it. While it is off the screen the game draws and presents nothing, on a screen that
// moves by itself too (the map's strands, the walker running), and keeps the processor nearly idle; its
// logic goes on, so a walk that reaches every goal meanwhile completes the level and saves it then.
// Mapped again, with no input, it draws at once and the screen shows the game's picture again.
#include "first_level_route.h"
#include "game/game.h"
#include "game/world/documents.h"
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
// on while the window is hidden, as it should, so its decoding thread is counted apart and what must
// stay under the share is everything else: on two busy cores that thread took up to 0.52 s of the
// 10 s hidden, 5.2 % of a core.
constexpr auto kHiddenFor = 10s;
constexpr double kHiddenShare = 0.05;
// The name SDL gives its sound thread.
const std::string kSoundThread = "SDLAudio";
// How soon the game's picture must be back once the window is mapped: the next frame, which on
// lavapipe beside other tests can take seconds (the README's figures).
constexpr auto kBackWithin = 60s;
// How soon the level screen shows Stop once Start is clicked: the next frame, just as long.
constexpr auto kStopWithin = 60s;
// A pixel shows something of the game's where it differs from the screen with the window gone by more
// than this in some channel. The picture is back once such pixels are nearly as many as before the
// unmap: what moves by itself (the map's strands flow all over it) does not stand where it stood.
constexpr int kPixelTolerance = 40;
constexpr double kBackShare = 0.8;
// How soon the first level, solved and started just before the window is unmapped, must be saved as
// completed: its walk takes some seconds of the game's time, and a hidden game ticks about once a
// second, which on a busy machine may come late.
constexpr auto kSavedWithin = 120s;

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

    // What the window showed before it was unmapped and what the screen shows without it, where the
    // game's logs stood then, and the processor time its threads had used once it stopped drawing.
    struct Hidden {
        std::string name;
        gpu::Image before;
        gpu::Image gone;
        std::size_t log_seen = 0;
        std::size_t output_seen = 0;
        std::chrono::duration<double> all_before{};
        std::chrono::duration<double> used_before{};
        Clock::time_point at;
    };

    // Unmaps the window, `before` being the game's picture just before, and waits for the game's word
    // that it has stopped drawing, its last frame finished on the GPU. Fails the test through gtest
    // assertions (the caller checks HasFatalFailure()).
    void hide(const std::string& name, const gpu::Image& before, std::optional<Hidden>& hidden) {
        const std::size_t log_seen = program_->standard_error().size();
        const std::size_t output_seen = program_->standard_output().size();
        xdotool({"windowunmap", "--sync", window_});
        ASSERT_TRUE(gf::test::poll_until(
            [&] {
                return program_->standard_error().find("window hidden: nothing is drawn", log_seen) !=
                       std::string::npos;
            },
            30s))
            << program_->standard_error().substr(log_seen);
        const std::optional<gpu::Image> gone = screen();
        ASSERT_TRUE(gone);
        hidden = Hidden{.name = name,
                        .before = before,
                        .gone = *gone,
                        .log_seen = log_seen,
                        .output_seen = output_seen,
                        .all_before = gf::test::processor_time(program_->pid()),
                        .used_before = gf::test::processor_time_without(program_->pid(), kSoundThread),
                        .at = Clock::now()};
        ASSERT_GE(hidden->used_before.count(), 0.0);
    }

    // The game's threads but the sound's used less than `kHiddenShare` of a core since it stopped drawing.
    void expect_idle_since(const Hidden& hidden) {
        const auto used =
            gf::test::processor_time_without(program_->pid(), kSoundThread) - hidden.used_before;
        const auto all = gf::test::processor_time(program_->pid()) - hidden.all_before;
        const std::chrono::duration<double> span = Clock::now() - hidden.at;
        std::cout << hidden.name << ": " << all.count() << " s of processor time in " << span.count()
                  << " s hidden, " << used.count() << " s of it outside the sound thread\n";
        EXPECT_LT(used / span, kHiddenShare)
            << used.count() << " s of processor time outside the sound thread in " << span.count()
            << " s hidden";
    }

    // Maps the window again: with no input, the game's picture must be back soon.
    void expect_drawn_again(const Hidden& hidden) {
        const double shown_before = share_shown(hidden.gone, hidden.before);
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
                share = now ? share_shown(hidden.gone, *now) / shown_before : 0.0;
                if (share < kBackShare)
                    not_yet = Clock::now();
                return share >= kBackShare;
            },
            kBackWithin, 10ms);
        const std::chrono::duration<double> by = Clock::now() - mapped;
        const std::chrono::duration<double> after = not_yet - mapped;
        const std::string name = hidden.name;
        if (!back && now) {
            gf::test::keep_image(hidden.before, "hidden-" + name + "-before");
            gf::test::keep_image(hidden.gone, "hidden-" + name + "-gone");
            gf::test::keep_image(*now, "hidden-" + name + "-after");
        }
        EXPECT_TRUE(back) << "only " << share << " of the picture back " << by.count()
                          << " s after the window was mapped (test-output/hidden-" << name << "-*.png)";
        if (back)
            std::cout << name << ": the picture was back between " << after.count() << " and " << by.count()
                      << " s after the window was mapped\n";
        EXPECT_NE(program_->standard_error().find("window shown again: drawing", hidden.log_seen),
                  std::string::npos);
    }

    // Unmaps the window for `kHiddenFor` and maps it again; the game must keep nearly idle meanwhile and
    // show its picture again soon after, with no input.
    void expect_idle_while_hidden(const std::string& name) {
        SCOPED_TRACE(name);
        const std::optional<gpu::Image> before = screen();
        ASSERT_TRUE(before) << "the screen never stood still enough to compare";
        std::optional<Hidden> hidden;
        hide(name, *before, hidden);
        if (HasFatalFailure())
            return;
        std::this_thread::sleep_for(kHiddenFor);
        expect_idle_since(*hidden);
        expect_drawn_again(*hidden);
    }

    // Waits until the screen shows Stop on the level screen: the walker has set off.
    void expect_walker_running() {
        std::optional<gpu::Image> shot;
        const bool running = gf::test::poll_until(
            [&] {
                shot = screen();
                return shot && stop_button_shown(*shot);
            },
            kStopWithin);
        if (!running && shot)
            gf::test::keep_image(*shot, "hidden-level-screen-not-running");
        ASSERT_TRUE(running) << "the Start button never turned into Stop "
                                "(test-output/hidden-level-screen-not-running.png); stderr: "
                             << program_->standard_error();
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
    expect_walker_running();
    if (HasFatalFailure())
        return;
    expect_idle_while_hidden("level-screen");
    EXPECT_TRUE(program_->running());
    expect_clean_end_on_escape();
}

// The first level solved and started, and the window unmapped at once: the walk ends while nobody sees
// it, and the completion is saved then, drawing nothing, not once the window is shown again.
TEST_F(HiddenWindowTest, TheFirstLevelSolvedAndStartedThenUnmappedCompletesAndSavesWhileHidden) {
    auto world = world::World::from_notation(world::world_document());
    ASSERT_TRUE(world);
    const std::string first_level = world->levels.node_weight(0)->short_name;
    launch(static_cast<int>(kWidth), static_cast<int>(kHeight));
    if (HasFatalFailure())
        return;
    continue_into_first_level(game_, text_);
    if (HasFatalFailure())
        return;
    const std::optional<gpu::Image> before = screen();
    ASSERT_TRUE(before);
    solve_and_start_first_level(game_);
    std::optional<Hidden> hidden;
    hide("completion", *before, hidden);
    if (HasFatalFailure())
        return;
    // The frames drawn between the click and the unmap ran the walk on; one that ended it showed the
    // banner, and the completion would not have come while hidden.
    ASSERT_EQ(program_->standard_error().find("level complete on \"", hidden->log_seen), std::string::npos)
        << "the walk ended before the window was hidden: " << program_->standard_error();

    // The save holds the level's scores, its line came after the unmap, and the window stayed unmapped.
    auto completed = [&] {
        auto progress = load_progress(game::kProfile, [](std::string_view) {});
        return progress && progress->level_progress.contains(first_level) &&
               program_->standard_output().find("Saving game to", hidden->output_seen) != std::string::npos;
    };
    bool shown_meanwhile = false;
    const bool saved = gf::test::poll_until(
        [&] {
            shown_meanwhile = shown_meanwhile || game_.window_shown();
            return completed();
        },
        kSavedWithin, 250ms);
    const std::chrono::duration<double> by = Clock::now() - hidden->at;
    if (!saved) {
        // Whether the walk was under way at all: shown again, the game catches up and completes it.
        xdotool({"windowmap", "--sync", window_});
        const bool once_shown = gf::test::poll_until(completed, kBackWithin);
        FAIL() << "the first level was not saved as completed in " << by.count() << " s hidden"
               << (once_shown ? ", but it was once the window was shown again" : ", nor once shown again")
               << "; stdout: " << program_->standard_output() << "\nstderr: " << program_->standard_error();
    }
    const auto progress = load_progress(game::kProfile, [](std::string_view) {});
    ASSERT_TRUE(progress);
    std::cout
        << "completion: saved " << by.count() << " s after the game stopped drawing, a walk of "
        << std::chrono::duration<double>(progress->level_progress.at(first_level).time.to_chrono()).count()
        << " s\n";
    EXPECT_FALSE(shown_meanwhile || game_.window_shown()) << "the window was mapped before the save";
    EXPECT_EQ(program_->standard_error().find("level complete on \"", hidden->log_seen), std::string::npos)
        << "a frame of the banner was presented while the window was hidden";
    // A share over a second or two says little: the game stays hidden for `kHiddenFor` at least.
    const auto left = kHiddenFor - (Clock::now() - hidden->at);
    if (left > 0s)
        std::this_thread::sleep_for(left);
    expect_idle_since(*hidden);
    expect_drawn_again(*hidden);
    // Mapped again, the screen is the banner's.
    EXPECT_TRUE(game_.wait_for_log("level complete on \"", kBackWithin)) << program_->standard_error();
    expect_clean_end_on_escape();
}

}  // namespace
}  // namespace gf::app::test
