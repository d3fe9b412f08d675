// The real program under Xvfb, driven with xdotool: "New game" plays the intro, the naming prompt takes
// the name typed on the keyboard (the old name erased with Backspace), Enter sends it, and once the
// second passage and the fade have run the game starts on the level select with that name. The intro
// frames are drawn by the real scene pipeline on lavapipe; no GPU error may be logged on the way.
#include "app/title_screen.h"
#include "app_harness.h"
#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "platform/ui/test_fonts.h"
#include "support/png.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace gf::app::test {
namespace {

using Environment = std::map<std::string, std::optional<std::string>>;
constexpr std::size_t kNewGame = 3;  // the title column's item: title, version, save line, "New game"

struct ViewApp {
    using Message = app::Message;
    Glimmerfen* app;
    ui::Task<Message> update(Message m) { return app->update(std::move(m)); }
    ui::Element<Message> view() const { return app->view(); }
    ui::Subscription<Message> subscription() const { return app->subscription(); }
};

// Where a first start's title screen draws "New game", laid out exactly as the program lays it out.
Vec2 new_game_centre(Size window) {
    ui::TextSystem text;
    std::string error = gf::test::load_game_fonts(text);
    EXPECT_TRUE(error.empty()) << error;
    Harness h;
    h.load_everything(false);
    ui::ManualRuntime runtime;
    ui::Runner<ViewApp> runner(ViewApp{&*h.app}, runtime, *h.clock, text);
    runner.resize(window, 1.0f);
    const Rect& b = runner.layout().children.at(0).children.at(0).children.at(kNewGame).bounds;
    return {b.x + b.width / 2, b.y + b.height / 2};
}

class IntroWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        auto server = gf::test::XvfbServer::start(1920, 1080, &error);
        ASSERT_TRUE(server) << error;
        xvfb_.emplace(std::move(*server));
        x_environment_ = {{"DISPLAY", xvfb_->display()},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"XDG_RUNTIME_DIR", runtime_.path().string()}};
        Environment environment = x_environment_;
        environment["XDG_DATA_HOME"] = data_.path().string();  // no save: a first start
        environment["SDL_AUDIODRIVER"] = "dummy";
        environment["SPDLOG_LEVEL"] = "info";
        auto program = gf::test::ChildProcess::start(
            {.arguments = {GF_BINARY_DIR "/bin/glimmerfen"}, .environment = environment}, &error);
        ASSERT_TRUE(program) << error;
        program_.emplace(std::move(*program));
        window_ = find_window();
        ASSERT_TRUE(window_) << "no window appeared; stderr: " << program_->standard_error();
        ASSERT_TRUE(wait_for_log("title screen presented", std::chrono::seconds(30)))
            << program_->standard_error();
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

    bool wait_for_log(const std::string& text, std::chrono::seconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (program_->standard_error().find(text) != std::string::npos)
                return true;
            if (!program_->running())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    Vec2 window_origin() {
        std::string output;
        EXPECT_EQ(gf::test::run_command({"xdotool", "getwindowgeometry", "--shell", *window_}, x_environment_,
                                        &output),
                  0);
        float x = 0, y = 0;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("X=", 0) == 0)
                x = std::stof(line.substr(2));
            if (line.rfind("Y=", 0) == 0)
                y = std::stof(line.substr(2));
        }
        return {x, y};
    }

    void click_at_window(Vec2 at) {
        const Vec2 origin = window_origin();
        ASSERT_EQ(
            gf::test::run_command({"xdotool", "mousemove", "--sync", std::to_string(int(origin.x + at.x)),
                                   std::to_string(int(origin.y + at.y)), "click", "1"},
                                  x_environment_),
            0);
    }

    void keys(std::vector<std::string> names) {
        std::vector<std::string> command{"xdotool", "key", "--window", *window_, "--delay", "60"};
        command.insert(command.end(), names.begin(), names.end());
        ASSERT_EQ(gf::test::run_command(command, x_environment_), 0);
    }

    gf::test::TempDir runtime_;
    gf::test::TempDir data_;
    std::optional<gf::test::XvfbServer> xvfb_;
    Environment x_environment_;
    std::optional<gf::test::ChildProcess> program_;
    std::optional<std::string> window_;
};

TEST_F(IntroWindowTest, NewGameThroughThePromptToTheLevelSelectWithTheTypedName) {
    click_at_window(new_game_centre({1920, 1080}));
    ASSERT_TRUE(wait_for_log("intro phase 2", std::chrono::seconds(40))) << program_->standard_error();

    // Erase "rodedad", type the new name with a space in it, and press Enter.
    keys({"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "w", "r",
          "e", "n", "space", "t", "o", "o", "Return"});
    ASSERT_TRUE(wait_for_log("intro phase 3", std::chrono::seconds(20))) << program_->standard_error();
    // Keys during the second passage do not reach the name.
    keys({"x", "BackSpace"});
    ASSERT_TRUE(wait_for_log("intro phase 4", std::chrono::seconds(40))) << program_->standard_error();
    ASSERT_TRUE(wait_for_log("intro ended on the level select; the character is named \"wren too\"",
                             std::chrono::seconds(20)))
        << program_->standard_error();

    const std::string errors = program_->standard_error();
    EXPECT_EQ(errors.find("Validation"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("[error]"), std::string::npos) << errors;
    EXPECT_TRUE(program_->running()) << "the game runs on";
    keys({"Escape"});
    auto status = program_->wait(std::chrono::seconds(20));
    ASSERT_TRUE(status) << program_->standard_error();
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace gf::app::test
