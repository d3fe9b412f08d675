// A program on the GUI layer in a real X server: its window shows the golden scene (the screenshot
// matches the offscreen golden within tolerance), typed text arrives once per character, a click on
// a button sends its message, and Escape ends it with status 0.
#include "support/display.h"
#include "support/game_window.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/png.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

using namespace std::chrono_literals;
using test::display_environment;
using test::find_window;
using test::wait_for_output;

// How long the program may take to show or say what comes next: its first frame builds its pipelines,
// and frames come slowly on the software adapter of a busy machine.
constexpr std::chrono::milliseconds kWithin = 60s;

TEST(UiWindowTest, ShowsTheGoldenSceneTakesTypingOnceAndQuitsOnEscape) {
    std::string error;
    auto xvfb = test::XvfbServer::start(960, 540, &error);
    ASSERT_TRUE(xvfb) << error;
    test::TempDir runtime;
    auto environment = display_environment(xvfb->display(), runtime.path());
    auto program = test::ChildProcess::start(
        {.arguments = {gf::test::binary_path("bin/ui_scene_window")}, .environment = environment}, &error);
    ASSERT_TRUE(program) << error;
    auto window = find_window(environment, "GlimmerfenUiTest");
    ASSERT_TRUE(window) << "no window appeared; stderr: " << program->standard_error();

    // The first frames may still be on their way: compare until the screen settles, for a bounded time.
    auto screenshot = runtime.path() / "screen.png";
    std::string mismatch;
    std::string shot_error;
    test::poll_until(
        [&] {
            if (test::run_command({"import", "-window", "root", screenshot.string()}, environment) != 0) {
                shot_error = "import failed";
                return true;
            }
            auto image = test::load_png(screenshot, &shot_error);
            if (!image)
                return true;
            mismatch =
                test::compare_with_golden(*image, gf::test::source_path("tests/platform/ui/golden/scene.png"),
                                          {.max_difference = 16, .mean_difference = 0.25});
            return mismatch.empty();
        },
        kWithin);
    ASSERT_EQ(shot_error, "");
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    // Spaces come as a key and a text event from SDL; each must arrive once.
    ASSERT_EQ(
        test::run_command({"xdotool", "windowfocus", "--sync", *window, "type", "--delay", "30", "a b  c"},
                          environment),
        0);
    std::string output;
    EXPECT_TRUE(wait_for_output(*program, "typed: [a b  c]\n", output, kWithin)) << output;
    EXPECT_EQ(output.find("typed: [a  b"), std::string::npos) << output;

    // "New game" sits in the middle of the column.
    ASSERT_EQ(test::run_command({"xdotool", "mousemove", "--sync", "480", "342", "click", "1"}, environment),
              0);
    EXPECT_TRUE(wait_for_output(*program, "pressed: New game\n", output, kWithin)) << output;

    ASSERT_EQ(test::run_command({"xdotool", "key", "--window", *window, "Escape"}, environment), 0);
    auto status = program->wait(20s);
    ASSERT_TRUE(status) << "after Escape the program " << program->describe_end()
                        << "; stderr: " << program->standard_error();
    EXPECT_EQ(*status, 0) << program->standard_error();
}

}  // namespace
}  // namespace gf

namespace gf {
namespace {

TEST(UiWindowTest, WithoutADisplayItReportsTheErrorAndEndsWithStatusOne) {
    test::TempDir runtime;
    std::string error;
    auto program = test::ChildProcess::start({.arguments = {gf::test::binary_path("bin/ui_scene_window")},
                                              .environment = {{"DISPLAY", std::nullopt},
                                                              {"WAYLAND_DISPLAY", std::nullopt},
                                                              {"XDG_RUNTIME_DIR", runtime.path().string()}}},
                                             &error);
    ASSERT_TRUE(program) << error;
    auto status = program->wait(std::chrono::seconds(30));
    ASSERT_TRUE(status) << "did not end without a display";
    EXPECT_EQ(*status, 1);
    std::string standard_error = program->standard_error();
    EXPECT_EQ(standard_error.rfind("Error: ", 0), 0u) << standard_error;
}

}  // namespace
}  // namespace gf
