/*
 * Runs the game under its own Xvfb server for end-to-end tests, waits for its window and its
 * title-screen log line, then drives it with xdotool and captures the screen with ImageMagick's
 * import. The X server, the child program, the window id and the X-only environment are members
 * shared by every method. launch must succeed first, since the other methods dereference program_
 * and window_.
 */
#include "support/game_window.h"

#include "support/paths.h"
#include "support/png.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace gf::test {
namespace {

// The class the game gives its window (its desktop name).
const std::string kWindowClass = "Glimmerfen";

}  // namespace

void GameWindow::launch(const GameLaunch& launch) {
    // Drops any earlier launch, the program before its X server, so a second launch starts from
    // nothing.
    program_.reset();
    xvfb_.reset();
    window_.reset();
    std::string error;
    auto server = XvfbServer::start(launch.width, launch.height, &error);
    ASSERT_TRUE(server) << error;
    xvfb_.emplace(std::move(*server));
    // The X-only environment is kept apart from the game's extras, for the xdotool and import
    // commands run later.
    x_environment_ = display_environment(xvfb_->display(), runtime_.path());
    Environment environment = x_environment_;
    environment["XDG_DATA_HOME"] = launch.data_home.string();
    environment["SDL_AUDIODRIVER"] = "dummy";
    environment["SPDLOG_LEVEL"] = "info";
    // Extras are applied last, so they override the defaults set above, such as SDL_AUDIODRIVER.
    for (const auto& [name, value] : launch.extra)
        environment[name] = value;
    auto program = ChildProcess::start({.arguments = {gf::test::binary_path("bin/glimmerfen")},
                                        .environment = environment,
                                        .closed_streams = launch.closed_streams,
                                        .blocked_signals = launch.blocked_signals},
                                       &error);
    ASSERT_TRUE(program) << error;
    program_.emplace(std::move(*program));
    if (launch.output_unread)
        program_->close_standard_output();
    window_ = find_window(x_environment_, kWindowClass);
    ASSERT_TRUE(window_) << "no window appeared; the program " << program_->describe_end()
                         << "; stdout: " << program_->standard_output()
                         << "\nstderr: " << program_->standard_error();
    const auto& closed = launch.closed_streams;
    // With standard error closed the game writes no log, so the check ends once the window
    // appears.
    if (std::find(closed.begin(), closed.end(), STDERR_FILENO) != closed.end())
        return;  // no log to read
    ASSERT_TRUE(wait_for_log("title screen presented", launch.title_within))
        << "no \"title screen presented\" within " << launch.title_within.count() << " s; the program "
        << program_->describe_end() << "; stderr: " << program_->standard_error();
}

void GameWindow::end_display(int signal) {
    if (xvfb_)
        xvfb_->end(signal);
}

bool GameWindow::wait_for_stream(const std::string& text, std::chrono::milliseconds limit,
                                 bool error_stream) {
    auto holds = [&] {
        const std::string seen = error_stream ? program_->standard_error() : program_->standard_output();
        return seen.find(text) != std::string::npos;
    };
    bool ended = false;
    // The poll also stops as soon as the program is no longer running, rather than waiting out the
    // whole limit.
    const bool found = poll_until(
        [&] {
            if (holds())
                return true;
            ended = !program_->running();
            return ended;
        },
        limit, std::chrono::milliseconds(50));
    // An ended program has written all it will: one last read decides.
    if (found && (!ended || holds()))
        return true;
    // Said here, since the caller's message cannot tell a program that ended from one that is slow.
    if (ended) {
        std::cerr << "the program " << program_->describe_end() << " while a test waited for \"" << text
                  << "\"\n";
    }
    return false;
}

bool GameWindow::wait_for_output(const std::string& text, std::chrono::milliseconds limit) {
    return wait_for_stream(text, limit, false);
}

bool GameWindow::wait_for_log(const std::string& text, std::chrono::milliseconds limit) {
    return wait_for_stream(text, limit, true);
}

void GameWindow::xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    ASSERT_EQ(run_command(arguments, x_environment_), 0);
}

bool GameWindow::window_shown() {
    return shown_window(x_environment_, kWindowClass).has_value();
}

Vec2 GameWindow::window_origin() {
    std::string output;
    // window_ is dereferenced here, so this needs a successful launch.
    EXPECT_EQ(run_command({"xdotool", "getwindowgeometry", "--shell", *window_}, x_environment_, &output), 0);
    float x = 0;
    float y = 0;
    std::istringstream lines(output);
    // getwindowgeometry --shell prints lines like "X=100"; rfind at position 0 tests the prefix,
    // so "X=100" gives x = 100.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("X=", 0) == 0)
            x = std::stof(line.substr(2));
        if (line.rfind("Y=", 0) == 0)
            y = std::stof(line.substr(2));
    }
    return {x, y};
}

void GameWindow::click_at_window(Vec2 at) {
    const Vec2 origin = window_origin();
    // Moves from window-relative to screen coordinates, truncating: origin (100, 50) and at (20.7,
    // 30) click at 120, 80.
    xdotool({"mousemove", "--sync", std::to_string(int(origin.x + at.x)),
             std::to_string(int(origin.y + at.y)), "click", "1"});
}

void GameWindow::keys(const std::vector<std::string>& names, std::optional<int> delay_ms) {
    // Keys go to the game's window by id, not to whatever has focus.
    std::vector<std::string> arguments{"key", "--window", *window_};
    if (delay_ms) {
        arguments.push_back("--delay");
        arguments.push_back(std::to_string(*delay_ms));
    }
    arguments.insert(arguments.end(), names.begin(), names.end());
    xdotool(std::move(arguments));
}

std::optional<gpu::Image> GameWindow::screenshot(std::string* error) {
    const auto path = runtime_.path() / "screen.png";
    // Grabs the whole root window into the runtime folder, overwriting the previous screenshot.
    if (run_command({"import", "-window", "root", path.string()}, x_environment_) != 0) {
        *error = "import failed";
        return std::nullopt;
    }
    return load_png(path, error);
}

std::optional<gpu::Image> GameWindow::keep_screenshot(const std::string& name) {
    // Kept screenshots go under test-output beside the binaries, named after `name`. A failing
    // import returns nullopt with no message.
    const auto folder = std::filesystem::path(gf::test::binary_path("test-output"));
    std::filesystem::create_directories(folder);
    const auto path = folder / (name + ".png");
    if (run_command({"import", "-window", "root", path.string()}, x_environment_) != 0)
        return std::nullopt;
    std::string error;
    return load_png(path, &error);
}

}  // namespace gf::test
