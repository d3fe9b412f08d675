// The window layer's size rule, in this process under Xvfb with no window manager: a fullscreen
// request that nobody grants leaves the window at the size it was made with, while SDL reports the
// screen's. Layout and the GPU's frame must then both use the window's real size (pointer positions
// arrive in its pixels, and the surface presents into it); after the grace the window goes windowed at
// that size. The grace runs on instants the test hands in.
#include "platform/window/window.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gf::window {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class WindowSizeTest : public ::testing::Test {
  protected:
    void start_screen(int width, int height) {
        std::string error;
        auto server = test::XvfbServer::start(width, height, &error);
        ASSERT_TRUE(server) << error;
        xvfb_.emplace(std::move(*server));
        setenv("DISPLAY", xvfb_->display().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }

    Window open(WindowMode mode) {
        auto window = Window::open(
            {.title = "Size Test", .app_id = "SizeTest", .width = 1920, .height = 1080, .mode = mode});
        EXPECT_TRUE(window) << window.error();
        return std::move(*window);
    }

    test::TempDir runtime_;
    std::optional<test::XvfbServer> xvfb_;
};

struct Screen {
    int width;
    int height;
};

// A window of 1920 by 1080 asking for fullscreen on screens larger and smaller than it.
TEST_F(WindowSizeTest, AnUngrantedFullscreenLaysOutAtTheRealSizeAndGoesWindowedAfterTheGrace) {
    for (Screen screen : {Screen{2560, 1440}, Screen{1280, 720}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        start_screen(screen.width, screen.height);
        if (HasFatalFailure())
            return;
        {
            Window window = open(WindowMode::BorderlessFullscreen);
            Clock::time_point t0 = Clock::now();
            EXPECT_FALSE(window.refresh(t0));
            ASSERT_EQ(window.mode(), WindowMode::BorderlessFullscreen);
            // SDL believes in the screen; the window is still 1920 by 1080, and so is the frame drawn
            // into it: a screen-sized one would be squeezed into the window.
            EXPECT_EQ(window.drawable_size(), (PixelSize{1920, 1080}));
            EXPECT_EQ(window.logical_size(), (PixelSize{1920, 1080}));
            EXPECT_FLOAT_EQ(window.scale_factor(), 1.0f);

            // Half a second is the grace itself: still waiting.
            EXPECT_FALSE(window.refresh(t0 + 500ms));
            EXPECT_EQ(window.mode(), WindowMode::BorderlessFullscreen);

            EXPECT_TRUE(window.refresh(t0 + 501ms));
            EXPECT_EQ(window.mode(), WindowMode::Windowed);
            EXPECT_EQ(window.logical_size(), (PixelSize{1920, 1080}));
            EXPECT_EQ(window.drawable_size(), (PixelSize{1920, 1080}));
            EXPECT_FLOAT_EQ(window.scale_factor(), 1.0f);
            // Given up once: later frames change nothing.
            EXPECT_FALSE(window.refresh(t0 + 2s));
            EXPECT_EQ(window.mode(), WindowMode::Windowed);
        }
        xvfb_.reset();
    }
}

TEST_F(WindowSizeTest, AskingForFullscreenAgainStartsTheGraceAfresh) {
    start_screen(1280, 720);
    if (HasFatalFailure())
        return;
    Window window = open(WindowMode::BorderlessFullscreen);
    Clock::time_point t0 = Clock::now();
    EXPECT_FALSE(window.refresh(t0));
    ASSERT_TRUE(window.set_mode(WindowMode::BorderlessFullscreen));
    // 600 ms after the first request, but the first frame since the second one.
    EXPECT_FALSE(window.refresh(t0 + 600ms));
    EXPECT_FALSE(window.refresh(t0 + 1100ms));
    EXPECT_TRUE(window.refresh(t0 + 1101ms));
}

// A screen the size of the window: fullscreen changes nothing that matters, and nothing is given up.
TEST_F(WindowSizeTest, AFullscreenOfTheWindowsOwnSizeIsKept) {
    start_screen(1920, 1080);
    if (HasFatalFailure())
        return;
    Window window = open(WindowMode::BorderlessFullscreen);
    Clock::time_point t0 = Clock::now();
    for (auto later : {0ms, 501ms, 5000ms})
        EXPECT_FALSE(window.refresh(t0 + later));
    EXPECT_EQ(window.mode(), WindowMode::BorderlessFullscreen);
    EXPECT_EQ(window.logical_size(), (PixelSize{1920, 1080}));
    EXPECT_FLOAT_EQ(window.scale_factor(), 1.0f);
}

// A windowed window is laid out at SDL's figures whatever the screen, and never changes its mode.
TEST_F(WindowSizeTest, AWindowedWindowKeepsSdlsSizeAndItsMode) {
    start_screen(1280, 720);
    if (HasFatalFailure())
        return;
    Window window = open(WindowMode::Windowed);
    Clock::time_point t0 = Clock::now();
    EXPECT_FALSE(window.refresh(t0));
    EXPECT_FALSE(window.refresh(t0 + 5s));
    EXPECT_EQ(window.mode(), WindowMode::Windowed);
    EXPECT_EQ(window.logical_size(), (PixelSize{1920, 1080}));
    EXPECT_EQ(window.drawable_size(), (PixelSize{1920, 1080}));
}

}  // namespace
}  // namespace gf::window
