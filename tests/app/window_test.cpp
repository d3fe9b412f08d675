// The real program under Xvfb with no window manager, driven with xdotool: the title screen looks as
// its offscreen golden does, a click on a drawn button lands on that button (also when the window is
// not granted fullscreen), "Quit" and Escape end it with status 0, F11 goes windowed and back, a frame
// is drawn at every size of a resize table without a GPU error, and a sound driver that cannot open is
// reported once while the game runs on.
#include "app/title_screen.h"
#include "app_harness.h"
#include "platform/ui/test_fonts.h"
#include "support/app_view.h"
#include "support/game_window.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/processor_time.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

namespace gf::app::test {
namespace {

using gf::test::Environment;
const std::filesystem::path kGolden = gf::test::source_path("tests/app/golden/title.png");

// Where the title screen of a first start (no save) draws its column's item `index`, in window
// coordinates: laid out here exactly as the program lays it out.
gf::Rect title_item_bounds(std::size_t index, gf::Size window) {
    ui::TextSystem text;
    std::string error = gf::test::load_game_fonts(text);
    EXPECT_TRUE(error.empty()) << error;
    return test::title_item_bounds(text, false, index, window);
}

gf::Vec2 title_item_centre(std::size_t index, gf::Size window) {
    return centre_of(title_item_bounds(index, window));
}

constexpr std::size_t kNewGame = 3;
constexpr std::size_t kQuit = 4;

class AppWindowTest : public ::testing::Test {
  protected:
    // Starts an X server of that size and the game in it; `extra` adds to the game's environment.
    void launch(int width, int height, Environment extra = {}) {
        game_.launch({.width = width,
                      .height = height,
                      .data_home = data_.path(),  // no save: a first start
                      .extra = std::move(extra)});
        program_ = &game_.program();
    }

    // Ceilings for what the game says: a frame on lavapipe beside other tests can take seconds.
    bool wait_for_output(const std::string& text) {
        return game_.wait_for_output(text, std::chrono::seconds(60));
    }

    bool wait_for_error_output(const std::string& text) {
        return game_.wait_for_log(text, std::chrono::seconds(60));
    }

    // The screen once two shots a moment apart are the same picture: the title's last frame is up.
    std::optional<gpu::Image> still_screen() {
        std::string error;
        std::optional<gpu::Image> last = screenshot(&error);
        std::optional<gpu::Image> still;
        gf::test::poll_until(
            [&] {
                std::optional<gpu::Image> next = screenshot(&error);
                if (last && next && next->pixels == last->pixels)
                    still = next;
                last = std::move(next);
                return still.has_value();
            },
            std::chrono::seconds(60), std::chrono::milliseconds(500));
        return still;
    }

    gf::Vec2 window_origin() { return game_.window_origin(); }
    void click_at_window(gf::Vec2 at) { game_.click_at_window(at); }
    void key(const char* name) { game_.keys({name}); }
    std::optional<gpu::Image> screenshot(std::string* error) { return game_.screenshot(error); }

    // The window leaves the screen after the frame being drawn when the quit came, and the program
    // then ends with status 0; its exit first waits for the frames still on the GPU. On lavapipe one
    // intro frame takes about a second on an idle machine and several on a busy one, hence the margin:
    // what this catches is a quit that hangs.
    void expect_clean_exit() {
        constexpr std::chrono::seconds kWindowGoneWithin{10};
        EXPECT_TRUE(gf::test::poll_until([&] { return !game_.window_shown(); }, kWindowGoneWithin))
            << "the window stayed on the screen; stderr: " << program_->standard_error();
        auto status = program_->wait(std::chrono::seconds(30));
        ASSERT_TRUE(status) << "the program " << program_->describe_end()
                            << "; stderr: " << program_->standard_error();
        EXPECT_EQ(*status, 0) << program_->standard_error();
    }

    gf::test::TempDir data_;
    gf::test::GameWindow game_;
    gf::test::ChildProcess* program_ = nullptr;
};

TEST_F(AppWindowTest, TheTitleLooksAsItsGoldenAndQuitEndsWithStatusZero) {
    launch(1920, 1080);
    if (HasFatalFailure())
        return;
    std::string mismatch = gf::test::compare_until_matching(
        [&](std::string* error) { return screenshot(error); }, kGolden, "window",
        {.max_difference = 16, .mean_difference = 0.25}, {.count = 50});
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    click_at_window(title_item_centre(kQuit, {1920, 1080}));
    expect_clean_exit();
    EXPECT_EQ(program_->standard_output().find("Sound error"), std::string::npos)
        << program_->standard_output();
}

// Nothing moves on the title: once it is up, the program draws no frame until something happens, so it
// keeps the processor nearly idle (it used to draw every frame, some 65 % of a core on lavapipe); the
// pointer moving onto "New game" is still answered at once with a frame showing the hover.
TEST_F(AppWindowTest, AStillTitleDrawsNothingUntilThePointerMoves) {
    launch(1920, 1080);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(wait_for_error_output("title screen presented")) << program_->standard_error();
    const std::optional<gpu::Image> still = still_screen();
    ASSERT_TRUE(still) << "the title never stood still";
    std::string error;

    const auto before = gf::test::processor_time(program_->pid());
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const auto used = gf::test::processor_time(program_->pid()) - before;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
    ASSERT_GE(before.count(), 0.0);
    EXPECT_LT(used / elapsed, 0.10) << used.count() << " s of processor time in " << elapsed.count() << " s";

    const gf::Vec2 origin = window_origin();
    const gf::Vec2 new_game = title_item_centre(kNewGame, {1920, 1080});
    game_.xdotool({"mousemove", "--sync", std::to_string(int(origin.x + new_game.x)),
                   std::to_string(int(origin.y + new_game.y))});
    const bool hovered = gf::test::poll_until(
        [&] {
            const std::optional<gpu::Image> shot = screenshot(&error);
            return shot && shot->pixels != still->pixels;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(hovered) << "no frame after the pointer moved onto \"New game\"";
    key("Escape");
    expect_clean_exit();
}

TEST_F(AppWindowTest, F11GoesWindowedAndBackAndEscapeQuits) {
    launch(1920, 1080);
    if (HasFatalFailure())
        return;
    key("F11");
    EXPECT_TRUE(wait_for_error_output("window mode: asked windowed, now windowed"))
        << program_->standard_error();
    key("F11");
    EXPECT_TRUE(wait_for_error_output("window mode: asked fullscreen, now fullscreen"))
        << program_->standard_error();
    key("Escape");
    expect_clean_exit();
}

// Screens larger and smaller than the window, and no window manager to grant fullscreen: the window
// keeps its 1920 by 1080 somewhere on the screen, and what is drawn must still be where it is clicked.
TEST_F(AppWindowTest, WithoutFullscreenAClickStillLandsOnTheDrawnButton) {
    for (auto [width, height] : {std::pair{2560, 1440}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        launch(width, height);  // in place of the last size's server and program
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(wait_for_error_output("fullscreen was not granted")) << program_->standard_error();
        gf::Vec2 origin = window_origin();

        // The laid-out buttons are drawn where the layout says: a pixel just inside Quit's left edge
        // is its red, one just left of it the panel's grey.
        gf::Rect quit = title_item_bounds(kQuit, {1920, 1080});
        gf::Vec2 new_game = title_item_centre(kNewGame, {1920, 1080});
        auto on_screen = [&](gf::Vec2 p) {
            return std::pair{static_cast<std::uint32_t>(origin.x + p.x),
                             static_cast<std::uint32_t>(origin.y + p.y)};
        };
        bool drawn = false;
        std::string error;
        std::array<std::uint8_t, 4> inside{};
        for (int attempt = 0; attempt < 20 && !drawn; ++attempt) {
            auto shot = screenshot(&error);
            ASSERT_TRUE(shot) << error;
            auto [x, y] = on_screen({quit.x, quit.y + quit.height / 2});
            // Inside the button's padding, clear of its label, and just outside it.
            inside = shot->at(x + 3, y);
            auto outside = shot->at(x - 6, y);
            drawn = inside[0] > 150 && inside[1] < 100 && outside[0] == 17;
            if (!drawn)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(drawn) << "Quit is not drawn at its laid-out place; there: " << int(inside[0]) << ","
                           << int(inside[1]) << "," << int(inside[2]);

        click_at_window(new_game);
        // The click reached "New game": the intro began and with it the music.
        EXPECT_TRUE(wait_for_output("Playin' some tunes!")) << program_->standard_output();
        key("Escape");
        expect_clean_exit();
    }
}

// Without a window manager the opening fullscreen is given up; the game's flag follows the window, so
// the first F11 asks for fullscreen (and is refused again) rather than for the windowed mode it has.
TEST_F(AppWindowTest, AfterAFullscreenGivenUpTheFirstF11AsksForFullscreen) {
    launch(1280, 720);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(wait_for_error_output("fullscreen was not granted")) << program_->standard_error();
    // The loop tells the game of the mode it gave up to right after saying so, before it reads any
    // event that comes after the line: the key below finds the game's flag already following.
    const std::size_t seen = program_->standard_error().size();
    key("F11");
    std::size_t asked = std::string::npos;
    EXPECT_TRUE(gf::test::poll_until(
        [&] {
            return (asked = program_->standard_error().find("window mode: asked ", seen)) !=
                   std::string::npos;
        },
        std::chrono::seconds(10)))
        << program_->standard_error();
    if (asked != std::string::npos) {
        EXPECT_EQ(program_->standard_error().compare(asked, 30, "window mode: asked fullscreen,"), 0)
            << program_->standard_error().substr(seen);
    }
    key("Escape");
    expect_clean_exit();
}

// Windowed, then resized through sizes a window manager would never give: every frame's targets follow
// the surface, which is cut to the GPU's largest texture (8192 on this device) side by side, and a frame
// is drawn at each size without a single validation error.
TEST_F(AppWindowTest, AResizeTableDrawsAFrameAtEachSizeWithoutAGpuError) {
    launch(1920, 1080);
    if (HasFatalFailure())
        return;
    key("F11");
    ASSERT_TRUE(wait_for_error_output("window mode: asked windowed, now windowed"))
        << program_->standard_error();
    struct Size {
        int width, height;
        int frame_width, frame_height;
    };
    const Size sizes[] = {{1, 1, 1, 1},         {1, 8193, 1, 8192},       {8193, 1, 8192, 1},
                          {50, 3000, 50, 3000}, {1000, 1000, 1000, 1000}, {1920, 1080, 1920, 1080}};
    for (const Size& size : sizes) {
        const std::string frame = std::to_string(size.frame_width) + "x" + std::to_string(size.frame_height);
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // Only what the program logs from here on counts.
        const std::size_t seen = program_->standard_error().size();
        game_.xdotool(
            {"windowsize", game_.window(), std::to_string(size.width), std::to_string(size.height)});
        const bool drawn = gf::test::poll_until(
            [&] {
                return program_->standard_error().find("frame presented at " + frame, seen) !=
                       std::string::npos;
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(drawn) << "no frame of " << frame
                           << "; stderr: " << program_->standard_error().substr(seen);
    }
    key("Escape");
    expect_clean_exit();
    const std::string log = program_->standard_error();
    EXPECT_EQ(log.find("GPU error"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

TEST_F(AppWindowTest, ASoundDriverThatCannotOpenIsReportedOnceAndTheGameRunsOn) {
    launch(1920, 1080, {{"SDL_AUDIODRIVER", "no-such-driver"}});
    if (HasFatalFailure())
        return;
    click_at_window(title_item_centre(kNewGame, {1920, 1080}));
    // The click reached "New game": the intro is up, without sound.
    EXPECT_TRUE(wait_for_error_output("intro presented")) << program_->standard_error();
    EXPECT_TRUE(program_->running());
    key("Escape");
    expect_clean_exit();
    std::string output = program_->standard_output();
    std::size_t first = output.find("Sound error: ");
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find("Sound error: ", first + 1), std::string::npos) << output;
    EXPECT_EQ(output.find("Playin'"), std::string::npos) << "no music without sound: " << output;
}

}  // namespace
}  // namespace gf::app::test
