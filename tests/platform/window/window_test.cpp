// The real glimmerfen binary in a real X server: its fullscreen window covers the screen with what the
// game presented, and it ends with status 0 on Escape; without any display or GPU adapter it reports
// the error and ends with status 1.
#include "support/display.h"
#include "support/game_window.h"
#include "support/paths.h"
#include "support/png.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gf {
namespace {

using namespace std::chrono_literals;
using test::display_environment;
using test::find_window;

// How long the game may take to present its title, and the X screen then to show it: the title's first
// frame builds its pipelines, slowly on the software adapter of a busy machine.
constexpr std::chrono::milliseconds kWithin = 60s;

std::string glimmerfen_binary() {
    return gf::test::binary_path("bin/glimmerfen");
}

// Counts pixels darker than anything the game draws: its background (0.002, 0.002, 0.004) reaches the
// screen through the sRGB surface as (7, 7, 13), and everything else it draws is lighter. What the X
// server shows where no window covers it (its root) has black in it.
std::size_t pixels_not_drawn(const gpu::Image& image) {
    std::size_t off = 0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] < 5 && image.pixels[i + 1] < 5 && image.pixels[i + 2] < 5)
            ++off;
    }
    return off;
}

TEST(GlimmerfenWindowTest, CoversTheScreenWithItsFramesAndQuitsOnEscape) {
    std::string error;
    auto xvfb = test::XvfbServer::start(1920, 1080, &error);
    ASSERT_TRUE(xvfb) << error;
    test::TempDir runtime;
    auto environment = display_environment(xvfb->display(), runtime.path());
    // The logger's info lines say when the title is presented.
    auto logged = environment;
    logged["SPDLOG_LEVEL"] = "info";

    auto game =
        test::ChildProcess::start({.arguments = {glimmerfen_binary()}, .environment = logged}, &error);
    ASSERT_TRUE(game) << error;
    auto window = find_window(environment, "Glimmerfen");
    ASSERT_TRUE(window) << "no Glimmerfen window appeared; stderr: " << game->standard_error();
    ASSERT_TRUE(test::poll_until(
        [&] {
            return game->standard_error().find("title screen presented") != std::string::npos ||
                   !game->running();
        },
        kWithin))
        << game->standard_error();
    ASSERT_TRUE(game->running()) << game->standard_error();

    std::string geometry;
    test::run_command({"xdotool", "getwindowgeometry", *window}, environment, &geometry);
    EXPECT_NE(geometry.find("Geometry: 1920x1080"), std::string::npos) << geometry;

    // The X screen may show the presented frame a little later: look until it does, for a bounded time.
    auto screenshot = runtime.path() / "screen.png";
    std::optional<gpu::Image> image;
    std::size_t off = 0;
    test::poll_until(
        [&] {
            if (test::run_command({"import", "-window", "root", screenshot.string()}, environment) != 0) {
                image.reset();
                error = "import failed";
                return true;
            }
            image = test::load_png(screenshot, &error);
            if (!image)
                return true;
            off = pixels_not_drawn(*image);
            return off == 0;
        },
        kWithin);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 1920u);
    ASSERT_EQ(image->height, 1080u);
    EXPECT_EQ(off, 0u) << "pixels the game did not draw; first pixel " << int(image->pixels[0]) << ","
                       << int(image->pixels[1]) << "," << int(image->pixels[2]);

    ASSERT_EQ(test::run_command({"xdotool", "windowfocus", "--sync", *window, "key", "Escape"}, environment),
              0);
    auto status = game->wait(20s);
    ASSERT_TRUE(status) << "after Escape the game " << game->describe_end()
                        << "; stderr: " << game->standard_error();
    EXPECT_EQ(*status, 0) << game->standard_error();
}

void expect_start_up_error(const std::map<std::string, std::optional<std::string>>& environment,
                           std::string_view expected_reason, std::string_view wrong_reason = {}) {
    std::string error;
    // The sound has its own report on standard output; here the output must stay empty.
    auto quiet = environment;
    quiet["SDL_AUDIODRIVER"] = "dummy";
    auto game = test::ChildProcess::start({.arguments = {glimmerfen_binary()}, .environment = quiet}, &error);
    ASSERT_TRUE(game) << error;
    auto status = game->wait(30s);
    ASSERT_TRUE(status) << "did not end";
    EXPECT_EQ(*status, 1);
    // Libraries may warn before it (the Vulkan loader does), but the game's own last word is the error.
    std::string standard_error = game->standard_error();
    ASSERT_FALSE(standard_error.empty());
    EXPECT_EQ(standard_error.back(), '\n');
    std::string_view text(standard_error);
    text.remove_suffix(1);
    std::string_view last_line =
        text.substr(text.rfind('\n') == std::string_view::npos ? 0 : text.rfind('\n') + 1);
    EXPECT_TRUE(last_line.starts_with("Error: ")) << standard_error;
    EXPECT_NE(last_line.find(expected_reason), std::string_view::npos) << standard_error;
    if (!wrong_reason.empty()) {
        EXPECT_EQ(last_line.find(wrong_reason), std::string_view::npos) << standard_error;
    }
    EXPECT_EQ(game->standard_output(), "");
}

TEST(GlimmerfenWindowTest, ReportsAnErrorWithoutADisplay) {
    test::TempDir runtime;
    expect_start_up_error({{"DISPLAY", std::nullopt},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"XDG_RUNTIME_DIR", runtime.path().string()}},
                          "window");
}

// A display number nobody serves on this machine: no socket and no lock file of an X server.
std::string dead_display() {
    for (int number = 170; number < 400; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) &&
            !std::filesystem::exists("/tmp/.X" + n + "-lock"))
            return ":" + n;
    }
    return ":399";
}

// DISPLAY names a server that is not there: SDL then falls back to its offscreen driver, whose window
// has nothing the GPU could present to. The game says that no display could be opened, and which.
TEST(GlimmerfenWindowTest, ADeadDisplayIsNamedInTheError) {
    test::TempDir runtime;
    const std::string display = dead_display();
    expect_start_up_error({{"DISPLAY", display},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"SDL_VIDEODRIVER", std::nullopt},
                           {"XDG_RUNTIME_DIR", runtime.path().string()}},
                          "no display could be opened (DISPLAY is \"" + display + "\")");
}

// A video driver asked for by name is the only one SDL tries: when it cannot serve (no such driver,
// Wayland with no compositor, one that draws nowhere), the line names the variable, not the display,
// which is served and works.
TEST(GlimmerfenWindowTest, AVideoDriverAskedForByNameIsNamedInTheError) {
    std::string error;
    auto xvfb = test::XvfbServer::start(640, 480, &error);
    ASSERT_TRUE(xvfb) << error;
    for (const char* driver : {"garbage", "wayland", "dummy"}) {
        SCOPED_TRACE(driver);
        test::TempDir runtime;
        auto environment = display_environment(xvfb->display(), runtime.path());
        environment["SDL_VIDEODRIVER"] = driver;
        expect_start_up_error(environment, "(SDL_VIDEODRIVER is \"" + std::string(driver) + "\")",
                              "no display could be opened");
    }
}

TEST(GlimmerfenWindowTest, ReportsAnErrorWithoutAGpuAdapter) {
    std::string error;
    auto xvfb = test::XvfbServer::start(640, 480, &error);
    ASSERT_TRUE(xvfb) << error;
    test::TempDir runtime;
    auto environment = display_environment(xvfb->display(), runtime.path());
    // No Vulkan driver at all: the game must refuse rather than fall back to drawing nothing.
    environment["VK_ICD_FILENAMES"] = (runtime.path() / "no-driver.json").string();
    environment["VK_DRIVER_FILES"] = (runtime.path() / "no-driver.json").string();
    expect_start_up_error(environment, "adapter");
}

}  // namespace
}  // namespace gf
