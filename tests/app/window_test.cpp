// The real program under Xvfb with no window manager, driven with xdotool: the title screen looks as
// its offscreen golden does, a click on a drawn button lands on that button (also when the window is
// not granted fullscreen), "Quit" and Escape end it with status 0, F11 goes windowed and back, and a
// sound driver that cannot open is reported once while the game runs on.
#include "app/title_screen.h"
#include "app_harness.h"
#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "platform/ui/test_fonts.h"
#include "support/golden.h"
#include "support/png.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <thread>

namespace gf::app::test {
namespace {

using Environment = std::map<std::string, std::optional<std::string>>;
const std::filesystem::path kGolden = GF_SOURCE_DIR "/tests/app/golden/title.png";

struct ViewApp {
    using Message = app::Message;
    Glimmerfen* app;
    ui::Task<Message> update(Message m) { return app->update(std::move(m)); }
    ui::Element<Message> view() const { return app->view(); }
    ui::Subscription<Message> subscription() const { return app->subscription(); }
};

// Where the title screen of a first start (no save) draws its column's item `index`, in window
// coordinates: laid out here exactly as the program lays it out.
gf::Rect title_item_bounds(std::size_t index, gf::Size window) {
    ui::TextSystem text;
    std::string error = gf::test::load_game_fonts(text);
    EXPECT_TRUE(error.empty()) << error;
    Harness h;
    h.load_everything(false);
    ui::ManualRuntime runtime;
    ui::Runner<ViewApp> runner(ViewApp{&*h.app}, runtime, *h.clock, text);
    runner.resize(window, 1.0f);
    return runner.layout().children.at(0).children.at(0).children.at(index).bounds;
}

gf::Vec2 title_item_centre(std::size_t index, gf::Size window) {
    gf::Rect b = title_item_bounds(index, window);
    return {b.x + b.width / 2, b.y + b.height / 2};
}

constexpr std::size_t kNewGame = 3;
constexpr std::size_t kQuit = 4;

class AppWindowTest : public ::testing::Test {
  protected:
    // Starts an X server of that size and the game in it; `extra` adds to the game's environment.
    void launch(int width, int height, Environment extra = {}) {
        std::string error;
        auto server = gf::test::XvfbServer::start(width, height, &error);
        ASSERT_TRUE(server) << error;
        xvfb_.emplace(std::move(*server));
        x_environment_ = {{"DISPLAY", xvfb_->display()},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"XDG_RUNTIME_DIR", runtime_.path().string()}};
        Environment environment = x_environment_;
        environment["XDG_DATA_HOME"] = data_.path().string();  // no save: a first start
        environment["SDL_AUDIODRIVER"] = "dummy";
        environment["SPDLOG_LEVEL"] = "info";
        for (auto& [name, value] : extra)
            environment[name] = value;
        auto program = gf::test::ChildProcess::start(
            {.arguments = {GF_BINARY_DIR "/bin/glimmerfen"}, .environment = environment}, &error);
        ASSERT_TRUE(program) << error;
        program_.emplace(std::move(*program));
        window_ = find_window();
        ASSERT_TRUE(window_) << "no window appeared; stderr: " << program_->standard_error();
        ASSERT_TRUE(wait_for_error_output("title screen presented")) << program_->standard_error();
    }

    std::optional<std::string> find_window() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string output;
            if (gf::test::run_command({"xdotool", "search", "--onlyvisible", "--class", "Glimmerfen"},
                                      x_environment_, &output) == 0 &&
                !output.empty()) {
                return output.substr(0, output.find('\n'));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }

    bool wait_for_output(const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (program_->standard_output().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool wait_for_error_output(const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (program_->standard_error().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The window's top-left corner on the screen.
    gf::Vec2 window_origin() {
        std::string output;
        EXPECT_EQ(gf::test::run_command({"xdotool", "getwindowgeometry", "--shell", *window_}, x_environment_,
                                        &output),
                  0);
        float x = 0;
        float y = 0;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("X=", 0) == 0)
                x = std::stof(line.substr(2));
            if (line.rfind("Y=", 0) == 0)
                y = std::stof(line.substr(2));
        }
        return {x, y};
    }

    void click_at_window(gf::Vec2 at) {
        gf::Vec2 origin = window_origin();
        ASSERT_EQ(
            gf::test::run_command({"xdotool", "mousemove", "--sync", std::to_string(int(origin.x + at.x)),
                                   std::to_string(int(origin.y + at.y)), "click", "1"},
                                  x_environment_),
            0);
    }

    void key(const char* name) {
        ASSERT_EQ(gf::test::run_command({"xdotool", "key", "--window", *window_, name}, x_environment_), 0);
    }

    std::optional<gpu::Image> screenshot(std::string* error) {
        auto path = runtime_.path() / "screen.png";
        if (gf::test::run_command({"import", "-window", "root", path.string()}, x_environment_) != 0) {
            *error = "import failed";
            return std::nullopt;
        }
        return gf::test::load_png(path, error);
    }

    // Ends with status 0 within `limit`.
    void expect_clean_exit(std::chrono::milliseconds limit) {
        auto asked = std::chrono::steady_clock::now();
        auto status = program_->wait(std::chrono::seconds(20));
        ASSERT_TRUE(status) << "still running; stderr: " << program_->standard_error();
        EXPECT_EQ(*status, 0) << program_->standard_error();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, limit) << "quitting took too long";
    }

    gf::test::TempDir runtime_;
    gf::test::TempDir data_;
    std::optional<gf::test::XvfbServer> xvfb_;
    Environment x_environment_;
    std::optional<gf::test::ChildProcess> program_;
    std::optional<std::string> window_;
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
    expect_clean_exit(std::chrono::seconds(3));
    EXPECT_EQ(program_->standard_output().find("Sound error"), std::string::npos)
        << program_->standard_output();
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
    expect_clean_exit(std::chrono::seconds(3));
}

// Screens larger and smaller than the window, and no window manager to grant fullscreen: the window
// keeps its 1920 by 1080 somewhere on the screen, and what is drawn must still be where it is clicked.
TEST_F(AppWindowTest, WithoutFullscreenAClickStillLandsOnTheDrawnButton) {
    for (auto [width, height] : {std::pair{2560, 1440}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        program_.reset();
        xvfb_.reset();
        launch(width, height);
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
        expect_clean_exit(std::chrono::seconds(3));
    }
}

TEST_F(AppWindowTest, ASoundDriverThatCannotOpenIsReportedOnceAndTheGameRunsOn) {
    launch(1920, 1080, {{"SDL_AUDIODRIVER", "no-such-driver"}});
    if (HasFatalFailure())
        return;
    click_at_window(title_item_centre(kNewGame, {1920, 1080}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(program_->running());
    key("Escape");
    expect_clean_exit(std::chrono::seconds(3));
    std::string output = program_->standard_output();
    std::size_t first = output.find("Sound error: ");
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find("Sound error: ", first + 1), std::string::npos) << output;
    EXPECT_EQ(output.find("Playin'"), std::string::npos) << "no music without sound: " << output;
}

}  // namespace
}  // namespace gf::app::test
