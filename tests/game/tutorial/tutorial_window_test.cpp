// The tutorial overlay in a real X server: the arrow blinks over the scene's bottom edge while the
// script waits, a click anywhere continues the script and also reaches the widget below, and the text
// that follows appears on its box.
#include "support/display.h"
#include "support/game_window.h"
#include "support/paths.h"
#include "support/png.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace gf {
namespace {

using namespace std::chrono_literals;
using test::Environment;
using test::wait_for_output;

// How long the program may take to say or show what comes next: its first frame builds its pipelines,
// and frames come slowly on the software adapter of a busy machine.
constexpr std::chrono::milliseconds kWithin = 60s;

std::optional<std::string> find_window(const Environment& environment) {
    return test::find_window(environment, "GlimmerfenTutorialTest");
}

bool near(std::array<std::uint8_t, 4> got, std::array<int, 3> want) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(got[c] - want[c]) > 3)
            return false;
    }
    return true;
}

// Takes screenshots until the pixel at (x, y) matches `want`, for up to a minute; false at once when
// a screenshot fails.
bool screen_shows(const Environment& environment, const std::filesystem::path& file, std::uint32_t x,
                  std::uint32_t y, std::array<int, 3> want, std::string& last) {
    bool failed = false;
    const bool shown = test::poll_until(
        [&] {
            if (test::run_command({"import", "-window", "root", file.string()}, environment) != 0) {
                last = "import failed";
                return failed = true;
            }
            std::string error;
            auto image = test::load_png(file, &error);
            if (!image) {
                last = error;
                return failed = true;
            }
            auto got = image->at(x, y);
            last = std::to_string(got[0]) + "," + std::to_string(got[1]) + "," + std::to_string(got[2]);
            return near(got, want);
        },
        kWithin, 50ms);
    return shown && !failed;
}

TEST(TutorialWindowTest, ArrowBlinksAndAClickContinuesThroughToTheLevelScreen) {
    std::string error;
    auto xvfb = test::XvfbServer::start(1920, 1080, &error);
    ASSERT_TRUE(xvfb) << error;
    test::TempDir runtime;
    const Environment environment = test::display_environment(xvfb->display(), runtime.path());
    auto program = test::ChildProcess::start(
        {.arguments = {gf::test::binary_path("bin/tutorial_window")}, .environment = environment}, &error);
    ASSERT_TRUE(program) << error;
    auto window = find_window(environment);
    ASSERT_TRUE(window) << "no window appeared; stderr: " << program->standard_error();

    std::string output;
    ASSERT_TRUE(wait_for_output(*program, "text: click anywhere, Mo\n", output, kWithin)) << output;
    ASSERT_TRUE(wait_for_output(*program, "arrow\n", output, kWithin)) << output;

    // The arrow's inside, above the scene's bottom centre (1392, 976), is white half of the time.
    auto screenshot = runtime.path() / "screen.png";
    std::string last;
    EXPECT_TRUE(screen_shows(environment, screenshot, 1392, 925, {255, 255, 255}, last))
        << "arrow never shown: " << last;
    EXPECT_TRUE(screen_shows(environment, screenshot, 1392, 925, {7, 7, 13}, last))
        << "arrow never hidden: " << last;

    // A click in the editor's area continues the script and reaches the widget under the overlay.
    ASSERT_EQ(test::run_command({"xdotool", "mousemove", "--sync", "200", "500", "click", "1"}, environment),
              0);
    EXPECT_TRUE(wait_for_output(*program, "continue\n", output, kWithin)) << output;
    EXPECT_TRUE(wait_for_output(*program, "pressed: below\n", output, kWithin)) << output;
    EXPECT_TRUE(wait_for_output(*program, "text: the click went through\n", output, kWithin)) << output;
    EXPECT_TRUE(wait_for_output(*program, "end\n", output, kWithin)) << output;

    // The black text's box from (969, 916), 846 wide: white at 0.8 over the background, sRGB 231.
    EXPECT_TRUE(screen_shows(environment, screenshot, 1800, 930, {231, 231, 231}, last)) << last;

    ASSERT_EQ(test::run_command({"xdotool", "key", "--window", *window, "Escape"}, environment), 0);
    auto status = program->wait(20s);
    ASSERT_TRUE(status) << "after Escape the program " << program->describe_end()
                        << "; stderr: " << program->standard_error();
    EXPECT_EQ(*status, 0) << program->standard_error();
    // The GPU's uncaptured errors (validation among them) are logged on standard error.
    EXPECT_EQ(program->standard_error().find("GPU error"), std::string::npos) << program->standard_error();
}

}  // namespace
}  // namespace gf
